#include "export/ExportChoice.h"

namespace lumivex {

ExportRequest ApplyChoice(ExportRequest request, const ExportSettings& choice)
{
    static_cast<ExportSettings&>(request) = choice;
    if (!request.AudioPath.empty())
        request.InputPaths.push_back(request.AudioPath);
    return request;
}

} // namespace lumivex
