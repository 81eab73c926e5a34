// Values read from and written to packed byte runs (XData items and blocks) at any alignment,
// moving the cursor past them.
#pragma once

#include <cstring>

namespace platform::cad::packed {

template <typename T>
T Read(const unsigned char*& at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    at += sizeof value;
    return value;
}

template <typename T>
void Write(unsigned char*& at, T value) {
    std::memcpy(at, &value, sizeof value);
    at += sizeof value;
}

}  // namespace platform::cad::packed
