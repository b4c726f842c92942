/*
 * Puts messages into a byte stream and takes them out again. Feed appends whatever arrived, and
 * Next is then called until it returns false, each call removing one complete body. An unfinished
 * message stays in the buffer for a later Feed, while a bad header stops the reader for good.
 */
#include "codemodel/message_framing.h"

#include <cctype>

namespace quillet {

// The length counts bytes, not characters: "{}" becomes "Content-Length: 2\r\n\r\n{}".
std::string FrameMessage(std::string_view body)
{
    std::string message = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    message += body;
    return message;
}

void MessageReader::Feed(std::string_view bytes)
{
    if (broken)
        return;
    // What was taken goes once it is most of the buffer, so that a long stream of small
    // messages costs the bytes it holds, not those it once held.
    if (start > 0 && start * 2 >= buffer.size()) {
        buffer.erase(0, start);
        start = 0;
    }
    buffer.append(bytes);
}

namespace {

bool SameLetters(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

}  // namespace

bool MessageReader::Next(std::string& body)
{
    if (broken)
        return false;
    const std::string_view rest = std::string_view(buffer).substr(start);
    const size_t headerEnd = rest.find("\r\n\r\n");
    // Nothing has been consumed yet, so the next call reads the same header again with more bytes
    // behind it.
    if (headerEnd == std::string_view::npos)
        return false;
    // Header names are case-insensitive; fields other than the length are of no interest.
    std::string_view header = rest.substr(0, headerEnd);
    // Stays -1 when no length field is found; if there are several, the last one counts.
    long long length = -1;
    while (!header.empty()) {
        const size_t lineEnd = header.find("\r\n");
        const std::string_view line = header.substr(0, lineEnd);
        header = lineEnd == std::string_view::npos ? std::string_view() : header.substr(lineEnd + 2);
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos || !SameLetters(Trimmed(line.substr(0, colon)),
                                                            "Content-Length"))
            continue;
        const std::string_view value = Trimmed(line.substr(colon + 1));
        length = value.empty() ? -1 : 0;
        for (char c : value) {
            // Testing the size before each multiplication keeps `length` from overflowing.
            if (c < '0' || c > '9' || length > (1LL << 40)) {
                length = -1;
                break;
            }
            length = length * 10 + (c - '0');
        }
    }
    if (length < 0) {
        broken = true;
        return false;
    }
    const size_t bodyStart = headerEnd + 4;
    if (rest.size() - bodyStart < static_cast<size_t>(length))
        return false;
    // Copied out before the buffer is cleared below, because `rest` only views it.
    body.assign(rest.substr(bodyStart, static_cast<size_t>(length)));
    // For "Content-Length: 2\r\n\r\n{}" the header ends at 17 and the body starts at 21, so
    // `start` moves on by 23.
    start += bodyStart + static_cast<size_t>(length);
    if (start == buffer.size()) {
        buffer.clear();
        start = 0;
    }
    return true;
}

}  // namespace quillet
