#pragma once

#include <QString>

namespace lumivex::evidence {

// A Debian package's files, fetched with `apt-get download` and unpacked with
// `dpkg-deb -x` into a cache directory: nothing is installed. Only the
// sub-directory `keep` of the package is kept. Unpacks once per cache.
struct UnpackedPackage {
    QString Root; // the package's `keep` directory, when fetched
    QString Error; // why it could not be fetched, otherwise
};

UnpackedPackage FetchDebianPackage(const QString& package, const QString& keep, const QString& cache);

} // namespace lumivex::evidence
