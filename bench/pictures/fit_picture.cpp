// Loads one picture file as the window does with "缩小大图以显示全图" checked
// (the whole picture scaled to the holder) and prints its size: the program
// that bench/pictures/run.sh times beside vipsthumbnail making the same copy.
//
// Usage: fit_picture PICTURE
#include "base/Failure.h"
#include "scene/Holder.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fit_picture PICTURE\n");
        return 2;
    }
    try {
        const lumivex::PictureHandle picture = lumivex::DecodeHolderPicture(argv[1], lumivex::LargePicture::ShowWhole);
        std::printf("%d x %d of %d x %d\n", picture->Width, picture->Height, picture->FullWidth, picture->FullHeight);
        return 0;
    } catch (const lumivex::Failure& failure) {
        std::fprintf(stderr, "fit_picture: %s\n", failure.what());
        return 1;
    }
}
