// The object that carries the precompiled Qt headers of the static libraries (cmake/Precompiled.cmake).
