#pragma once

#include <QString>

#include <cstddef>
#include <cstring>

namespace pelora::viewer {

// The text of a fixed-size character field from a library record or the
// settings record. Such a field need not end in a NUL when it is full, so the
// read stops at the field's end.
template <size_t N>
QString fixedFieldText(const char (&field)[N])
{
    return QString::fromUtf8(field, static_cast<qsizetype>(strnlen(field, N)));
}

} // namespace pelora::viewer
