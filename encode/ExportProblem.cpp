/*
 * Sorts a failed system call's error number into an export problem, wraps a problem in a Failure
 * whose kind follows from the problem's Kind, and turns any Failure back into a problem. FailureOf
 * and ProblemOf are meant as a pair: the problem travels inside the Failure and comes back out
 * whole, and other failures are sorted by their kind, their picture refusal and where they were
 * caught. Foreseen tells which failures already carry a known problem.
 */
#include "encode/ExportProblem.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace lumivex {

// Detail is always the system's own text for the number. Any number not listed, such as EIO,
// becomes WriteFailed.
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

namespace {

// The kind of failure that stops an export with a problem of this kind.
// Why a picture file could not be used, as the window names it: cut short,
// or not to be opened or read; else none (it cannot be decoded).
std::string UnreadableDetail(const Failure& failure)
{
    if (failure.Kind() != FailureKind::Picture)
        return {};
    // CutShort and Unreadable get their fixed Detail. Every other refusal of a picture gets an
    // empty Detail.
    if (failure.Refusal() == PictureRefusal::CutShort)
        return PictureCutShort;
    if (failure.Refusal() == PictureRefusal::Unreadable)
        return PictureCannotOpen;
    return {};
}

// Kinds not listed here, such as UnknownFormat or OptionOutOfRange, fall to Refused.
FailureKind KindOf(ExportProblem::Kind what)
{
    using K = ExportProblem::Kind;
    switch (what) {
    case K::Cancelled:
        return FailureKind::Stopped;
    case K::PictureChanged:
        return FailureKind::Changed;
    case K::PictureMissing:
    case K::PictureIsFolder:
    case K::PictureNotAFile:
    case K::PictureUnreadable:
    case K::PictureTooLarge:
        return FailureKind::Picture;
    case K::NodeList:
        return FailureKind::NodeList;
    case K::FolderInUse:
    case K::CannotWrite:
    case K::DiskFull:
    case K::WriteFailed:
        return FailureKind::File;
    case K::EncoderMissing:
    case K::EncoderFailed:
        return FailureKind::Encoder;
    case K::AudioUnreadable:
        return FailureKind::Music;
    case K::TooLarge:
        return FailureKind::Memory;
    default:
        return FailureKind::Refused;
    }
}

} // namespace

Failure FailureOf(ExportProblem problem)
{
    const FailureKind kind = KindOf(problem.What);
    // An empty Detail gives the generic reason "export failed". The problem is moved into the
    // Failure, so ProblemOf can return it unchanged.
    std::string reason = problem.Detail.empty() ? std::string("export failed") : problem.Detail;
    return Failure(kind, reason, std::move(problem));
}

ExportProblem ProblemOf(const Failure& failure, const FailureSource& source)
{
    using K = ExportProblem::Kind;
    // This check runs first, so a problem thrown with FailureOf keeps its own kind even while a
    // picture is loading.
    if (const auto* carried = failure.Detail<ExportProblem>())
        return *carried;
    if (failure.Kind() == FailureKind::Stopped)
        return {K::Cancelled, source.Output, {}, {}};
    // A PanFault counts only on a NodeList failure. A PanFault on any other kind falls through to
    // the rules below.
    if (const auto* fault = failure.Detail<PanFault>(); fault && failure.Kind() == FailureKind::NodeList)
        return {K::NodeList, {}, {}, *fault};
    if (!source.Picture.empty()) {
        const bool picture = failure.Kind() == FailureKind::Picture;
        // While loading, a TooLarge refusal gives PictureTooLarge with an empty Detail. An
        // OutOfMemory refusal gives PictureTooLarge with Detail "memory".
        if (source.Loading) {
            // Too large for its sides, or for the memory its decode would
            // take (its sides may be within the limit: the Detail says so).
            const bool memory = picture && failure.Refusal() == PictureRefusal::OutOfMemory;
            const bool tooLarge = picture && failure.Refusal() == PictureRefusal::TooLarge;
            if (tooLarge || memory)
                return {K::PictureTooLarge, source.Picture, memory ? PictureMemoryDetail : std::string(), {}};
            return {K::PictureUnreadable, source.Picture, UnreadableDetail(failure), {}};
        }
        // After the load, a changed file is checked before the picture's refusals.
        if (failure.Kind() == FailureKind::Changed)
            return {K::PictureChanged, source.Picture, {}, {}};
        if (picture && failure.Refusal() == PictureRefusal::NotFound)
            return {K::PictureMissing, source.Picture, {}, {}};
        return {K::PictureUnreadable, source.Picture, UnreadableDetail(failure), {}};
    }
    // With no picture named, every remaining failure is blamed on the output, with the Failure's
    // text as its Detail.
    return {K::EncoderFailed, source.Output, failure.what(), {}};
}

bool Foreseen(const Failure& failure)
{
    // Foreseen matches the first three cases of ProblemOf.
    return failure.Detail<ExportProblem>() || failure.Kind() == FailureKind::Stopped
        || (failure.Kind() == FailureKind::NodeList && failure.Detail<PanFault>());
}

} // namespace lumivex
