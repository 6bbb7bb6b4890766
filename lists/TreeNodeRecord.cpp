/*
 * Scans a record block for the four-byte RecordMarker, forward or backward, and accepts only hits
 * at even offsets where all four bytes match. Odd-offset hits are byte pairs inside UTF-16 text.
 */
#include "lists/TreeNodeRecord.h"

#include <cstring>

namespace TreeNodeRecord {

int FindMarker(const std::uint8_t* data, int size, int start) noexcept {
    if (start < 0) {
        start = 0;
    }
    // An odd start is rounded up to the next even offset.
    start += start & 1;
    const int lastStart = size - MarkerLength;
    int pos = start;
    while (pos <= lastStart) {
        // The scan stops at lastStart so any hit leaves room for all four marker bytes.
        const void* hit = std::memchr(data + pos, RecordMarker[0], static_cast<std::size_t>(lastStart - pos + 1));
        if (!hit) {
            return -1;
        }
        pos = static_cast<int>(static_cast<const std::uint8_t*>(hit) - data);
        if ((pos & 1) == 0 && IsMarkerAt(data + pos)) {
            return pos;
        }
        // A hit at an odd offset, or a partial match, resumes the scan one byte later.
        ++pos;
    }
    return -1;
}

int FindLastMarker(const std::uint8_t* data, int size, int last) noexcept {
    // A marker ending at or before last must start at last minus 3 or earlier. The start is also
    // capped so the marker fits inside the data.
    int pos = last - (MarkerLength - 1);
    if (pos > size - MarkerLength) {
        pos = size - MarkerLength;
    }
    while (pos >= 0) {
        // Searches bytes 0 through pos, the latest start still allowed.
        const void* hit = memrchr(data, RecordMarker[0], static_cast<std::size_t>(pos + 1));
        if (!hit) {
            return -1;
        }
        pos = static_cast<int>(static_cast<const std::uint8_t*>(hit) - data);
        if ((pos & 1) == 0 && IsMarkerAt(data + pos)) {
            return pos;
        }
        --pos;
    }
    return -1;
}

} // namespace TreeNodeRecord
