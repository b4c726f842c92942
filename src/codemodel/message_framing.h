#pragma once

#include <string>
#include <string_view>

namespace quillet {

// The Language Server Protocol's framing: every message is a header of "Name: value" lines
// ended by an empty line, of which "Content-Length" counts the bytes of the body that follows.

// `body` with the header that announces it.
std::string FrameMessage(std::string_view body);

// Takes the bytes of a stream as they come, in pieces of any size, and gives back the bodies
// of the messages that are complete.
class MessageReader {
public:
    void Feed(std::string_view bytes);

    // The next complete body, taken out of the stream; false when none is complete yet (or
    // the stream is broken).
    bool Next(std::string& body);

    // A header without a length, or with one that is no number: nothing after it can be
    // trusted, so nothing more is read.
    bool Broken() const { return broken; }

private:
    std::string buffer;   // bytes not yet taken, from `start` on
    size_t start = 0;     // where the first message not yet taken begins
    bool broken = false;
};

}  // namespace quillet
