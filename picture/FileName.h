#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <string>

namespace lumivex {

// File names are the file system's bytes, whatever their encoding, wherever
// the program keeps them; Qt holds them as text. These are the one crossing
// each way, for every layer that hands a name to Qt or takes one from it.
inline QString NameText(const std::string& bytes)
{
    return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

inline std::string NameBytes(const QString& name)
{
    const QByteArray bytes = QFile::encodeName(name);
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

} // namespace lumivex
