// SPDX-License-Identifier: LGPL-2.1-or-later
// The client's event-line splitter, fed a byte stream in reads of varying
// size. Whatever the reads, it must hand out exactly the non-empty lines that
// fit its buffer, each shorter than the buffer and without a line feed.
//
// Input: one byte n, then n % 8 + 1 read sizes of two bytes each (little
// endian, 1 + value % 8192; the reads cycle through them), then the stream.
// In the stream, 0xFF b c stands for byte b repeated (c + 1) * 32 times, so
// that short inputs reach lines longer than the buffer. The splitter rescans
// its held bytes after each read, so to keep the fuzzer fast the stream is
// cut to three buffers' worth and reads after the first kVariedReads fill
// the buffer.
#include "FuzzCheck.h"
#include "LineBuffer.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr size_t kMaxStream = 3 * LineBuffer::kCapacity;
constexpr size_t kVariedReads = 512;

struct Input {
    std::vector<size_t> readSizes;
    std::string stream;
};

Input Decode(const uint8_t* data, size_t size)
{
    Input input;
    size_t at = 0;
    const size_t count = size > 0 ? data[at++] % 8 + 1 : 1;
    for (size_t i = 0; i < count; ++i) {
        size_t value = 0;
        if (at + 2 <= size) {
            value = data[at] | (data[at + 1] << 8);
            at += 2;
        }
        input.readSizes.push_back(1 + value % 8192);
    }
    while (at < size) {
        if (data[at] == 0xFF && at + 2 < size) {
            input.stream.append((data[at + 2] + 1) * 32, static_cast<char>(data[at + 1]));
            at += 3;
        } else {
            input.stream += static_cast<char>(data[at++]);
        }
    }
    input.stream.resize(std::min(input.stream.size(), kMaxStream));
    return input;
}

// The lines a reader of the whole stream at once would hand out: every
// complete non-empty line that fits the buffer with its line feed, as the C
// string the handler receives.
std::vector<std::string> ExpectedLines(const std::string& stream)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end = stream.find('\n'); end != std::string::npos; end = stream.find('\n', start)) {
        const size_t length = end - start;
        if (length > 0 && length < LineBuffer::kCapacity)
            lines.push_back(stream.substr(start, length).c_str());
        start = end + 1;
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Input input = Decode(data, size);
    LineBuffer buffer;
    std::vector<std::string> lines;
    size_t offset = 0;
    for (size_t read = 0; offset < input.stream.size(); ++read) {
        FUZZ_CHECK(buffer.Room() > 0);
        const size_t wanted =
            read < kVariedReads ? input.readSizes[read % input.readSizes.size()] : LineBuffer::kCapacity;
        const size_t count = std::min({wanted, buffer.Room(), input.stream.size() - offset});
        std::memcpy(buffer.WritePointer(), input.stream.data() + offset, count);
        buffer.Commit(count);
        offset += count;
        buffer.TakeLines([&](const char* line) {
            const std::string text = line;
            FUZZ_CHECK(text.size() < LineBuffer::kCapacity);
            FUZZ_CHECK(text.find('\n') == std::string::npos);
            lines.push_back(text);
        });
        FUZZ_CHECK(buffer.Length() < LineBuffer::kCapacity);
    }
    FUZZ_CHECK(lines == ExpectedLines(input.stream));
    return 0;
}
