#pragma once
// The models keep texts as their files store them, in Windows-1252 bytes; the controls
// show and take Unicode.  Every window crosses between the two here.
#include "platform/TextCodec.h"

#include <QString>

#include <string>

namespace kelvo {

inline QString Shown(const std::string& s) { return QString::fromStdString(plat::Cp1252ToUtf8(s)); }
inline std::string Typed(const QString& s) { return plat::Utf8ToCp1252(s.toStdString()); }

}  // namespace kelvo
