/*
 * Checks the client side of the language server protocol without a running server: framing of
 * messages, the client's states, requests and their answers, and the pure helpers for text
 * changes, URIs and file names. Conversation carries the client tests: what the client sends is
 * unframed and parsed into a list, and a test plays the server by passing bytes to Receive, whose
 * results land in lists through the callbacks. Order matters throughout, since the client holds
 * messages back until its first request is answered and sends nothing once it has stopped.
 */
#include "codemodel/language_client.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace quillet {
namespace {

using Json = nlohmann::json;

// Messages as clangd 14 wrote them for a file with `missing()` called on line 4.
const char* const RecordedDiagnostics =
    R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{"diagnostics":)"
    R"([{"code":"undeclared_var_use","message":"Use of undeclared identifier 'missing'",)"
    R"("range":{"end":{"character":29,"line":3},"start":{"character":22,"line":3}},)"
    R"("severity":1,"source":"clang"}],"uri":"file:///tmp/a.cpp","version":1}})";
// The id 2 is part of the recording, so it fits only the first request made after Initialize has
// used id 1.
const char* const RecordedDefinition =
    R"({"id":2,"jsonrpc":"2.0","result":[{"range":{"end":{"character":10,"line":0},)"
    R"("start":{"character":4,"line":0}},"uri":"file:///tmp/a.cpp"}]})";

TEST(MessageFraming, BodiesComeOutWholeHoweverTheBytesArrive)
{
    const std::string first = R"({"a":1})";
    const std::string second = "{\"b\":\"x\\r\\n\\r\\ny\"}";  // a header end inside a string
    // The second header is written by hand, with a lower-case name and another header after the
    // length: the reader has to match names without regard to case and pass over headers it does
    // not need.
    const std::string stream = FrameMessage(first) +
                               "content-length: " + std::to_string(second.size()) +
                               "\r\nContent-Type: application/vscode-jsonrpc; charset=utf-8"
                               "\r\n\r\n" + second;
    // Every piece size from one byte to the whole stream.
    for (size_t piece = 1; piece <= stream.size(); ++piece) {
        MessageReader reader;
        std::vector<std::string> bodies;
        for (size_t at = 0; at < stream.size(); at += piece) {
            reader.Feed(std::string_view(stream).substr(at, piece));
            std::string body;
            // One Feed can complete both messages when the pieces are large, so the reader is
            // drained until Next says no; a single call would leave the second body waiting.
            while (reader.Next(body))
                bodies.push_back(body);
        }
        ASSERT_EQ(bodies, (std::vector<std::string>{first, second})) << "pieces of " << piece;
        EXPECT_FALSE(reader.Broken());
    }
}

TEST(MessageFraming, AHeaderWithoutAUsableLengthBreaksTheStream)
{
    // Each header is complete up to its blank line, so the reader has to judge it at once and
    // cannot wait for more bytes. The cases are no length at all, digits followed by a letter, an
    // empty value and a negative one.
    for (const char* header : {"Content-Type: x\r\n\r\n{}", "Content-Length: 1x\r\n\r\n{}",
                               "Content-Length: \r\n\r\n{}", "Content-Length: -2\r\n\r\n{}"}) {
        MessageReader reader;
        reader.Feed(header);
        std::string body;
        EXPECT_FALSE(reader.Next(body)) << header;
        EXPECT_TRUE(reader.Broken()) << header;
        // This message is well framed, yet it must not come out: once the length is lost, there is
        // no telling where the next message begins, so the broken state lasts.
        reader.Feed(FrameMessage("{}"));
        EXPECT_FALSE(reader.Next(body)) << "nothing after a broken header is trusted";
    }
}

// A client whose messages are kept, decoded, and a server that answers through Receive.
struct Conversation {
    std::vector<Json> sent;
    // The callback keeps `this`, so a Conversation must stay where it was built. `sent` is
    // declared before the client and therefore outlives it. The reader is new for each call, which
    // means the client has to hand over whole messages; a part left over from one call would be
    // lost.
    LanguageClient client{[this](const std::string& bytes) {
        MessageReader reader;
        reader.Feed(bytes);
        std::string body;
        while (reader.Next(body))
            sent.push_back(Json::parse(body));
    }};
    // Kept in order of arrival, each with the id of its request. An entry with an empty list still
    // means that the callback ran.
    std::vector<std::pair<int, std::vector<Location>>> definitions;
    std::vector<std::vector<Diagnostic>> diagnostics;
    // A count and not a flag, so that a test can tell one stop from two.
    int stopped = 0;

    Conversation()
    {
        client.onDefinition = [this](int id, std::vector<Location> places) {
            definitions.emplace_back(id, std::move(places));
        };
        client.onDiagnostics = [this](const std::string&, int, std::vector<Diagnostic> list) {
            diagnostics.push_back(std::move(list));
        };
        client.onStopped = [this] { ++stopped; };
    }
    // Adds correct framing; tests that need cut or malformed bytes call client.Receive themselves.
    void Answer(const std::string& body) { client.Receive(FrameMessage(body)); }
    // Brings the client to Ready. The answer names id 1, the id Initialize uses, and the handshake
    // is then dropped from `sent`, so that tests count from their own first message.
    void Start()
    {
        client.Initialize(42);
        Answer(R"({"jsonrpc":"2.0","id":1,"result":{"capabilities":{}}})");
        sent.clear();
    }
    std::vector<std::string> Methods() const
    {
        // Replies to the server's own requests carry no method and show up as "(answer)".
        std::vector<std::string> methods;
        for (const Json& message : sent)
            methods.push_back(message.value("method", "(answer)"));
        return methods;
    }
};

TEST(LanguageClient, WhatIsSaidBeforeTheServerIsReadyFollowsItsAnswerInOrder)
{
    Conversation talk;
    talk.client.Initialize(42);
    talk.client.OpenDocument("file:///tmp/a.cpp", "cpp", "int x;\n");
    talk.client.ChangeDocument("int y;\n");
    // The open and the change are held back here; only the answer to id 1 releases them.
    ASSERT_EQ(talk.Methods(), std::vector<std::string>{"initialize"});
    EXPECT_EQ(talk.sent[0]["params"]["processId"], 42);
    talk.Answer(R"({"jsonrpc":"2.0","id":1,"result":{"capabilities":{}}})");
    EXPECT_EQ(talk.Methods(),
              (std::vector<std::string>{"initialize", "initialized", "textDocument/didOpen",
                                        "textDocument/didChange"}));
    // The held messages are not merged: the open still carries the first text, and the change
    // follows as version 2 with the second.
    EXPECT_EQ(talk.sent[2]["params"]["textDocument"]["text"], "int x;\n");
    EXPECT_EQ(talk.sent[3]["params"]["textDocument"]["version"], 2);
    EXPECT_EQ(talk.sent[3]["params"]["contentChanges"][0]["text"], "int y;\n");
    EXPECT_EQ(talk.client.CurrentState(), LanguageClient::State::Ready);
}

TEST(LanguageClient, AnswersReachTheirRequestsInWhateverOrderTheyCome)
{
    Conversation talk;
    talk.Start();
    talk.client.OpenDocument("file:///tmp/a.cpp", "cpp", "");
    const int first = talk.client.RequestDefinition(3, 12);
    const int second = talk.client.RequestDefinition(0, 4);
    ASSERT_NE(first, second);
    // Answered in reverse order, so only the id can pair an answer with its request. A null result
    // still reaches the callback, as an empty list.
    talk.Answer(R"({"jsonrpc":"2.0","id":)" + std::to_string(second) + R"(,"result":null})");
    // A LocationLink names the name itself, not the whole definition.
    talk.Answer(R"({"jsonrpc":"2.0","id":)" + std::to_string(first) +
                R"(,"result":[{"targetUri":"file:///b.h","targetRange":{"start":{"line":1,)"
                R"("character":0}},"targetSelectionRange":{"start":{"line":2,"character":6}}}]})");
    talk.Answer(R"({"jsonrpc":"2.0","id":999,"result":[]})");  // asked by nobody
    ASSERT_EQ(talk.definitions.size(), 2u);
    EXPECT_EQ(talk.definitions[0].first, second);
    EXPECT_TRUE(talk.definitions[0].second.empty());
    EXPECT_EQ(talk.definitions[1].first, first);
    ASSERT_EQ(talk.definitions[1].second.size(), 1u);
    EXPECT_EQ(talk.definitions[1].second[0].uri, "file:///b.h");
    EXPECT_EQ(talk.definitions[1].second[0].line, 2);
    EXPECT_EQ(talk.definitions[1].second[0].column, 6);
}

TEST(LanguageClient, ReadsWhatClangdWrites)
{
    Conversation talk;
    talk.Start();
    talk.client.OpenDocument("file:///tmp/a.cpp", "cpp", "");
    // Checked first because the recorded answer would otherwise match no open request and the test
    // would fail further down for a less obvious reason.
    ASSERT_EQ(talk.client.RequestDefinition(3, 12), 2);
    // Both messages in one read, the second cut short, then its rest.
    const std::string stream = FrameMessage(RecordedDiagnostics) + FrameMessage(RecordedDefinition);
    // The last five bytes are held back. The diagnostics before them are complete and must be
    // delivered at once, without waiting for the rest of the definition.
    talk.client.Receive(stream.substr(0, stream.size() - 5));
    ASSERT_EQ(talk.diagnostics.size(), 1u);
    EXPECT_TRUE(talk.definitions.empty());
    talk.client.Receive(stream.substr(stream.size() - 5));
    const Diagnostic& problem = talk.diagnostics[0].at(0);
    EXPECT_EQ(problem.line, 3);
    EXPECT_EQ(problem.column, 22);
    EXPECT_EQ(problem.severity, Severity::Error);
    EXPECT_EQ(problem.message, "Use of undeclared identifier 'missing'");
    ASSERT_EQ(talk.definitions.size(), 1u);
    EXPECT_EQ(talk.definitions[0].second.at(0).line, 0);
    EXPECT_EQ(talk.definitions[0].second.at(0).column, 4);
}

TEST(LanguageClient, KeepsErrorsAndWarningsOnly)
{
    Conversation talk;
    talk.Start();
    Json message = Json::parse(RecordedDiagnostics);
    Json& list = message["params"]["diagnostics"];
    // A copy, since push_back may move the elements of the array and leave a reference to the
    // first one dangling.
    const Json error = list[0];
    // In the protocol 2 is a warning, 3 information and 4 a hint. With the recorded error in front
    // and the entry without a severity at the end, the list reads 1, 2, 3, 4, none, of which the
    // first, second and last remain.
    for (int severity : {2, 3, 4}) {
        list.push_back(error);
        list.back()["severity"] = severity;
    }
    list.push_back(error);
    list.back().erase("severity");  // no severity: the server's own choice, taken as error
    talk.Answer(message.dump());
    ASSERT_EQ(talk.diagnostics.size(), 1u);
    std::vector<Severity> kept;
    for (const Diagnostic& diagnostic : talk.diagnostics[0])
        kept.push_back(diagnostic.severity);
    EXPECT_EQ(kept, (std::vector<Severity>{Severity::Error, Severity::Warning, Severity::Error}));
}

TEST(LanguageClient, TheServersOwnRequestsAreAnsweredAndNonsenseIsSkipped)
{
    Conversation talk;
    talk.Start();
    // The id is a string here, and the reply must return it as it came, not as a number.
    talk.Answer(R"({"jsonrpc":"2.0","id":"p1","method":"window/workDoneProgress/create",)"
                R"("params":{"token":"x"}})");
    // Two items are asked for, so the reply is an array of two nulls: one value for each item,
    // even when there is nothing to say.
    talk.Answer(R"({"jsonrpc":"2.0","id":7,"method":"workspace/configuration",)"
                R"("params":{"items":[{},{}]}})");
    talk.Answer(R"({"jsonrpc":"2.0","id":8,"method":"something/new"})");
    // The framing of these two is sound and only the content is useless, so they are dropped
    // without a reply and without stopping the client.
    talk.Answer("not json at all");
    talk.Answer(R"([1,2,3])");
    ASSERT_EQ(talk.sent.size(), 3u);
    EXPECT_EQ(talk.sent[0]["id"], "p1");
    EXPECT_TRUE(talk.sent[0]["result"].is_null());
    EXPECT_EQ(talk.sent[1]["result"], Json::array({nullptr, nullptr}));
    // The JSON-RPC code for a method that is not known; an unanswered request could leave the
    // server waiting.
    EXPECT_EQ(talk.sent[2]["error"]["code"], -32601);
    EXPECT_EQ(talk.client.CurrentState(), LanguageClient::State::Ready);
}

TEST(LanguageClient, AServerThatDiesOrBreaksTheFramingStopsItAndOpenRequestsGetNothing)
{
    for (bool dies : {true, false}) {
        Conversation talk;
        talk.Start();
        talk.client.OpenDocument("file:///tmp/a.cpp", "cpp", "");
        const int id = talk.client.RequestDefinition(0, 0);
        if (dies) {
            // The header promises 50 bytes and 10 arrive, so the reader just waits; it is
            // ServerEnded that stops the client.
            talk.client.Receive("Content-Length: 50\r\n\r\n{\"jsonrpc\"");  // cut off
            talk.client.ServerEnded();
        } else {
            // Here Receive itself has to stop the client, as nobody calls ServerEnded.
            talk.client.Receive("Content-Length: lots\r\n\r\n");
        }
        EXPECT_EQ(talk.client.CurrentState(), LanguageClient::State::Stopped);
        EXPECT_EQ(talk.stopped, 1);
        // An open request is closed with an empty list, so whoever waits for it is not left
        // waiting.
        ASSERT_EQ(talk.definitions.size(), 1u);
        EXPECT_EQ(talk.definitions[0].first, id);
        EXPECT_TRUE(talk.definitions[0].second.empty());
        // Nothing more goes out, and nothing more comes in.
        talk.sent.clear();
        talk.client.ChangeDocument("x");
        // An id of 0 means that no request was sent.
        EXPECT_EQ(talk.client.RequestDefinition(0, 0), 0);
        talk.Answer(RecordedDiagnostics);
        EXPECT_TRUE(talk.sent.empty());
        EXPECT_TRUE(talk.diagnostics.empty());
    }
}

TEST(LanguageClient, ShutdownSaysExitOnceTheServerHasAnswered)
{
    Conversation talk;
    talk.Start();
    talk.client.Shutdown();
    ASSERT_EQ(talk.Methods(), std::vector<std::string>{"shutdown"});
    EXPECT_EQ(talk.client.CurrentState(), LanguageClient::State::ShuttingDown);
    // The id is taken from the message that was sent, so the test does not depend on how ids are
    // numbered.
    talk.Answer(R"({"jsonrpc":"2.0","id":)" + talk.sent[0]["id"].dump() + R"(,"result":null})");
    EXPECT_EQ(talk.Methods(), (std::vector<std::string>{"shutdown", "exit"}));
    // The answer alone leads to Stopped; the client does not wait for ServerEnded.
    EXPECT_EQ(talk.client.CurrentState(), LanguageClient::State::Stopped);
}

TEST(LanguageClient, ChangesGoAsOneRangeOnlyToAServerThatCountsBytes)
{
    // What applying the change to the text before gives must be the text after.
    auto apply = [](std::string text, const TextChange& change) {
        auto offset = [&text](int line, int column) {
            size_t at = 0;
            for (int i = 0; i < line; ++i)
                at = text.find('\n', at) + 1;
            return at + static_cast<size_t>(column);
        };
        // Both offsets are worked out before the text is replaced, because the lambda reads that
        // same text.
        const size_t start = offset(change.startLine, change.startColumn);
        const size_t end = offset(change.endLine, change.endColumn);
        return text.replace(start, end - start, change.text);
    };
    const std::pair<std::string, std::string> cases[] = {
        {"int a;\nint b;\n", "int a;\nint bc;\n"},
        {"int a;\nint b;\n", "int a;\n\nint b;\n"},
        {"int a;\nint b;\n", "int b;\n"},
        {"x\r\ny\r\n", "x\r\nz\r\ny\r\n"},   // the line end of two bytes stays whole
        {"x\r\ny\r\n", "x\r\ny\r\nz\r\n"},
        {"\xC3\xA9t\xC3\xA9\n", "\xC3\xA9t\xC3\xA0\n"},  // columns in bytes
        {"same\n", "same\n"},
        {"", "new\n"},
        {"old\n", ""},
    };
    for (const auto& [before, after] : cases) {
        const TextChange change = ChangeBetween(before, after);
        EXPECT_EQ(apply(before, change), after) << before << " -> " << after;
    }
    const TextChange crlf = ChangeBetween("x\r\ny\r\n", "x\r\nz\r\ny\r\n");
    EXPECT_EQ(crlf.startLine, 1);
    EXPECT_EQ(crlf.startColumn, 0);

    // clangd says it takes ranges and counts bytes; a server that says neither gets whole
    // texts.
    for (bool ranges : {true, false}) {
        Conversation talk;
        talk.client.Initialize(1);
        // The second answer also gives sync kind 2, as a bare number, but names no encoding.
        // Columns then count UTF-16 units by default, which differ from bytes after a letter such
        // as "é", so ranges are not used.
        talk.Answer(ranges ? R"({"jsonrpc":"2.0","id":1,"result":{"offsetEncoding":"utf-8",)"
                             R"("capabilities":{"textDocumentSync":{"change":2}}}})"
                           : R"({"jsonrpc":"2.0","id":1,"result":{"capabilities":)"
                             R"({"textDocumentSync":2}}})");
        EXPECT_EQ(talk.client.TakesRanges(), ranges);
    }
    Conversation talk;
    talk.Start();
    talk.client.OpenDocument("file:///tmp/a.cpp", "cpp", "int a;\n");
    // Replaces the "a" at columns 4 to 5, giving "int bc;". It goes out as a range although this
    // server announced nothing, so the choice between range and whole text lies with the caller,
    // who can ask TakesRanges.
    talk.client.ChangeDocument(TextChange{0, 4, 0, 5, "bc"});
    const Json& change = talk.sent.back()["params"]["contentChanges"][0];
    EXPECT_EQ(change["range"]["start"]["character"], 4);
    EXPECT_EQ(change["range"]["end"]["character"], 5);
    EXPECT_EQ(change["text"], "bc");
    EXPECT_EQ(talk.sent.back()["params"]["textDocument"]["version"], 2);
}

TEST(LanguageClient, FileNamesAndUris)
{
    // A bare "#" would begin a fragment and cut the path short, so it is escaped along with the
    // space, while slashes stay.
    EXPECT_EQ(UriFromFile("/home/a b/x#1.cpp"), "file:///home/a%20b/x%231.cpp");
    EXPECT_EQ(FileFromUri("file:///home/a%20b/x%231.cpp"), "/home/a b/x#1.cpp");
    // A URI with a host, or with a scheme other than file, names no local path and gives an empty
    // string.
    EXPECT_EQ(FileFromUri("file://server/share/x.cpp"), "");
    EXPECT_EQ(FileFromUri("untitled:1"), "");
    // Only a lower-case ".c" means C; ".C" and ".h" count as C++, and ".HPP" shows that capitals
    // are accepted. The extension is looked for in the last part of the path, so "dir.cpp/README"
    // has none.
    const struct {
        const char* path;
        const char* language;
    } cases[] = {{"a.c", "c"},     {"a.C", "cpp"},   {"a.cpp", "cpp"}, {"dir.c/a.h", "cpp"},
                 {"a.HPP", "cpp"}, {"a.txt", ""},    {"Makefile", ""}, {"dir.cpp/README", ""}};
    for (const auto& item : cases)
        EXPECT_EQ(LanguageOfFile(item.path), item.language) << item.path;
}

}  // namespace
}  // namespace quillet
