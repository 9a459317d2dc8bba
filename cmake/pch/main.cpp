// The program that carries the precompiled Qt headers of the programs and tests (cmake/Precompiled.cmake).
int main() { return 0; }
