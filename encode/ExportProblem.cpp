#include "encode/ExportProblem.h"

#include <cerrno>
#include <cstring>

namespace lumivex {

ExportProblem FileProblem(int errorNumber, const std::string& path)
{
    ExportProblem problem;
    problem.Path = path;
    problem.Detail = std::strerror(errorNumber);
    switch (errorNumber) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        problem.What = ExportProblem::Kind::DiskFull;
        break;
    case EACCES:
    case EPERM:
    case EROFS:
    case ENOENT:
    case ENOTDIR:
    case EISDIR:
    case EEXIST:
    case ENAMETOOLONG:
        problem.What = ExportProblem::Kind::CannotWrite;
        break;
    default:
        problem.What = ExportProblem::Kind::WriteFailed;
        break;
    }
    return problem;
}

} // namespace lumivex
