/*
 * Speaks JSON-RPC with a language server, and holds the helpers that turn texts, paths and URIs
 * into what the protocol needs. Outgoing calls build a JSON message and either send it at once or
 * queue it until the "initialize" answer has come. Incoming bytes pass from Receive through the
 * framing reader to Handle, which tells notifications, server requests and answers apart. The map
 * of pending requests links each answer to the kind of question asked, and the state decides what
 * may still be said. Handlers run inside these calls, so state is updated before they are invoked.
 */
#include "codemodel/language_client.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace quillet {

using Json = nlohmann::json;

namespace {

Json Message()
{
    return Json{{"jsonrpc", "2.0"}};
}

// A number of the message, or `fallback` when it holds none there.
int IntegerAt(const Json& object, const char* key, int fallback)
{
    // Tolerates any JSON type, so callers can pass what a server sent without checking it first. A
    // fraction such as 1.5 or a string gives the fallback too.
    if (!object.is_object())
        return fallback;
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number_integer())
        return fallback;
    return found->get<int>();
}

// `item` must be a JSON object, because value() throws on any other type; Handle checks this
// before calling. Missing or mistyped parts leave an empty URI or position 0, 0 rather than
// failing.
Location LocationOf(const Json& item)
{
    // A plain Location has "uri" and "range"; a LocationLink "targetUri" and
    // "targetSelectionRange", the name itself.
    Location location;
    const bool link = item.contains("targetUri");
    const Json& uri = item.value(link ? "targetUri" : "uri", Json());
    if (uri.is_string())
        location.uri = uri.get<std::string>();
    const Json range = item.value(link ? "targetSelectionRange" : "range", Json::object());
    const Json start = range.is_object() ? range.value("start", Json::object()) : Json::object();
    location.line = IntegerAt(start, "line", 0);
    location.column = IntegerAt(start, "character", 0);
    return location;
}

}  // namespace

LanguageClient::LanguageClient(Sender send) : send(std::move(send)) {}

void LanguageClient::Send(const std::string& body)
{
    if (send)
        send(FrameMessage(body));
}

// While starting, messages queue in the order they were said. Once shutdown has begun or the
// client has stopped, they are dropped silently.
void LanguageClient::SendWhenReady(const std::string& body)
{
    if (state == State::Ready)
        Send(body);
    else if (state == State::Starting)
        waiting.push_back(body);
}

void LanguageClient::Initialize(int processId)
{
    const int id = nextId++;
    // Noted before sending, since Handle ignores an answer whose number is not in the map.
    pending[id] = Request::Initialize;
    // Columns in bytes of UTF-8, as the text is kept; a server that knows only UTF-16 says so
    // in its answer, and the rare character beyond ASCII is then counted wrongly.
    Json capabilities = {
        {"general", {{"positionEncodings", {"utf-8", "utf-16"}}}},
        {"offsetEncoding", {"utf-8", "utf-16"}},
        {"textDocument",
         {{"synchronization", {{"didSave", false}}},
          {"publishDiagnostics", {{"versionSupport", true}}},
          {"definition", {{"linkSupport", false}}}}},
    };
    Json message = Message();
    message["id"] = id;
    message["method"] = "initialize";
    message["params"] = {{"processId", processId},
                         {"clientInfo", {{"name", "quillet"}}},
                         {"rootUri", nullptr},
                         {"capabilities", capabilities}};
    // Goes out directly: through SendWhenReady it would wait in the queue for its own answer.
    Send(message.dump());
}

void LanguageClient::OpenDocument(const std::string& documentUri, const std::string& languageId,
                                  const std::string& text)
{
    // Closing first keeps to one open document. Before the server is ready, the close and the new
    // open are both queued, so it later hears them in the right order.
    if (!uri.empty())
        CloseDocument();
    uri = documentUri;
    version = 1;
    Json message = Message();
    message["method"] = "textDocument/didOpen";
    message["params"] = {{"textDocument",
                          {{"uri", uri},
                           {"languageId", languageId},
                           {"version", version},
                           {"text", text}}}};
    // Text from a file may hold bytes that are not valid UTF-8, on which a plain dump() throws.
    // The replace handler writes a replacement character for them instead; the other arguments are
    // the defaults.
    SendWhenReady(message.dump(-1, ' ', false, Json::error_handler_t::replace));
}

void LanguageClient::ChangeDocument(const std::string& text)
{
    if (uri.empty())
        return;
    ++version;
    Json message = Message();
    message["method"] = "textDocument/didChange";
    // A change without a range replaces the whole text, so this form works whatever the server
    // said about ranges.
    message["params"] = {{"textDocument", {{"uri", uri}, {"version", version}}},
                         {"contentChanges", Json::array({{{"text", text}}})}};
    SendWhenReady(message.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// The range refers to the text as the server has it after the previous change, so changes must be
// passed on in order and none left out. TakesRanges is not checked here: the caller asks it first
// and sends the whole text when it is false, as it is until "initialize" is answered.
void LanguageClient::ChangeDocument(const TextChange& change)
{
    if (uri.empty())
        return;
    ++version;
    const Json range = {
        {"start", {{"line", change.startLine}, {"character", change.startColumn}}},
        {"end", {{"line", change.endLine}, {"character", change.endColumn}}}};
    Json message = Message();
    message["method"] = "textDocument/didChange";
    message["params"] = {{"textDocument", {{"uri", uri}, {"version", version}}},
                         {"contentChanges", Json::array({{{"range", range},
                                                          {"text", change.text}}})}};
    SendWhenReady(message.dump(-1, ' ', false, Json::error_handler_t::replace));
}

void LanguageClient::CloseDocument()
{
    if (uri.empty())
        return;
    Json message = Message();
    message["method"] = "textDocument/didClose";
    message["params"] = {{"textDocument", {{"uri", uri}}}};
    SendWhenReady(message.dump());
    // Cleared last, because the message above still needs it. The version stays until the next
    // document sets it back to 1.
    uri.clear();
}

int LanguageClient::RequestDefinition(int line, int column)
{
    // Numbers start at 1, so 0 cannot be mistaken for a real request. While the server is
    // starting, the question is queued and its number is returned as usual.
    if (uri.empty() || state == State::ShuttingDown || state == State::Stopped)
        return 0;
    const int id = nextId++;
    pending[id] = Request::Definition;
    Json message = Message();
    message["id"] = id;
    message["method"] = "textDocument/definition";
    message["params"] = {{"textDocument", {{"uri", uri}}},
                         {"position", {{"line", line}, {"character", column}}}};
    SendWhenReady(message.dump());
    return id;
}

void LanguageClient::Shutdown()
{
    if (state == State::ShuttingDown || state == State::Stopped)
        return;
    if (state == State::Starting) {
        // Nothing was said yet that the server must finish; it goes with its input.
        Stop();
        return;
    }
    const int id = nextId++;
    pending[id] = Request::Shutdown;
    // From here on SendWhenReady drops what is said and RequestDefinition returns 0, yet Receive
    // goes on handling messages, so that the answer to "shutdown" can arrive.
    state = State::ShuttingDown;
    Json message = Message();
    message["id"] = id;
    message["method"] = "shutdown";
    message["params"] = nullptr;
    Send(message.dump());
}

// Ends the conversation once, however often it is called. The state is set before any handler
// runs, so a handler that calls back in finds the client stopped and cannot start new requests.
void LanguageClient::Stop()
{
    if (state == State::Stopped)
        return;
    state = State::Stopped;
    waiting.clear();
    // Whoever waits for an answer hears that none comes.
    std::map<int, Request> unanswered;
    // The loop walks a map of its own, so nothing a handler does to `pending` can disturb it.
    unanswered.swap(pending);
    for (const auto& [id, kind] : unanswered) {
        if (kind == Request::Definition && onDefinition)
            onDefinition(id, {});
    }
    if (onStopped)
        onStopped();
}

void LanguageClient::Receive(std::string_view bytes)
{
    if (state == State::Stopped)
        return;
    reader.Feed(bytes);
    std::string body;
    // The state is tested in each round because Handle may stop the client; messages left in the
    // buffer are then not handled.
    while (state != State::Stopped && reader.Next(body))
        Handle(body);
    // Checked after the loop, so complete messages ahead of a broken header are still handled.
    if (reader.Broken())
        Stop();
}

// Sorts a message by two fields: a method without an id is a notification, a method with an id is
// a request from the server, and an id without a method is an answer. A null id counts as none.
void LanguageClient::Handle(const std::string& body)
{
    const Json message = Json::parse(body, nullptr, false);
    // A message that is no JSON object is skipped: the framing around it still holds.
    if (!message.is_object())
        return;
    const bool hasId = message.contains("id") && !message["id"].is_null();
    const auto method = message.find("method");
    if (method != message.end() && method->is_string()) {
        if (!hasId) {
            if (*method != "textDocument/publishDiagnostics")
                return;
            const Json params = message.value("params", Json::object());
            if (!params.is_object() || !params.contains("uri") || !params["uri"].is_string())
                return;
            std::vector<Diagnostic> diagnostics;
            const Json list = params.value("diagnostics", Json::array());
            for (const Json& item : list.is_array() ? list : Json::array()) {
                if (!item.is_object())
                    continue;
                // Information and hints are not marked: only what a build would report.
                const int severity = IntegerAt(item, "severity", 1);
                if (severity != 1 && severity != 2)
                    continue;
                Diagnostic diagnostic;
                diagnostic.severity = severity == 1 ? Severity::Error : Severity::Warning;
                const Json range = item.value("range", Json::object());
                const Json start =
                    range.is_object() ? range.value("start", Json::object()) : Json::object();
                diagnostic.line = IntegerAt(start, "line", 0);
                diagnostic.column = IntegerAt(start, "character", 0);
                const Json text = item.value("message", Json());
                if (text.is_string())
                    diagnostic.message = text.get<std::string>();
                diagnostics.push_back(std::move(diagnostic));
            }
            // Called for an empty list too, which is how a server says that the earlier problems
            // are gone.
            if (onDiagnostics)
                onDiagnostics(params["uri"].get<std::string>(), IntegerAt(params, "version", -1),
                              std::move(diagnostics));
            return;
        }
        // A request of the server's own: it waits for an answer, which says nothing.
        Json answer = Message();
        // Echoed as it came, since the server may number its requests with strings.
        answer["id"] = message["id"];
        if (*method == "workspace/configuration") {
            const Json params = message.value("params", Json::object());
            const Json items = params.is_object() ? params.value("items", Json::array())
                                                  : Json::array();
            answer["result"] = Json::array();
            // One null for each item asked about: three items give [null, null, null].
            for (size_t i = 0; i < (items.is_array() ? items.size() : 0); ++i)
                answer["result"].push_back(nullptr);
        } else if (*method == "window/workDoneProgress/create" ||
                   *method == "client/registerCapability" ||
                   *method == "client/unregisterCapability" ||
                   *method == "window/showMessageRequest") {
            answer["result"] = nullptr;
        } else {
            answer["error"] = {{"code", -32601}, {"message", "method not found"}};
        }
        // Sent without regard to the state, because a server may ask before it has answered
        // "initialize" and would wait for a queued reply.
        Send(answer.dump());
        return;
    }
    if (!hasId || !message["id"].is_number_integer())
        return;
    // An answer: to a request still open, in whatever order they come.
    const auto found = pending.find(message["id"].get<int>());
    if (found == pending.end())
        return;
    // Both are copied before the erase, which invalidates `found`. Erasing before the handlers run
    // also means that a second answer with the same number is ignored.
    const int id = found->first;
    const Request kind = found->second;
    pending.erase(found);
    // A failed request carries "error" and no "result", so this becomes null; for a definition
    // that ends as an empty list of places.
    const Json result = message.value("result", Json());
    switch (kind) {
    case Request::Initialize:
        if (message.contains("error")) {
            Stop();
            return;
        }
        state = State::Ready;
        {
            // Ranges need the server to count columns as the text is kept, in UTF-8 bytes.
            const Json capabilities = result.is_object() ? result.value("capabilities", Json())
                                                         : Json();
            const Json sync = capabilities.is_object()
                                  ? capabilities.value("textDocumentSync", Json())
                                  : Json();
            // The server may give the sync kind as a bare number or inside an object; 1 means
            // whole texts, 2 changes of a range. When nothing usable is given, 1 is assumed.
            const int change = sync.is_object() ? IntegerAt(sync, "change", 1)
                                                : (sync.is_number_integer() ? sync.get<int>() : 1);
            const Json encoding = capabilities.is_object()
                                      ? capabilities.value("positionEncoding", Json())
                                      : Json();
            const Json offsetEncoding = result.is_object() ? result.value("offsetEncoding", Json())
                                                           : Json();
            // Both conditions are needed: kind 2 with no encoding named gives false, since the
            // protocol's default is UTF-16. The encoding may stand in the capabilities or, as
            // "offsetEncoding", beside them.
            takesRanges = change == 2 && (encoding == "utf-8" || offsetEncoding == "utf-8");
        }
        // The protocol wants "initialized" ahead of other messages, so it goes out before the
        // queue.
        Send(Json{{"jsonrpc", "2.0"}, {"method", "initialized"}, {"params", Json::object()}}
                 .dump());
        for (const std::string& waitingBody : waiting)
            Send(waitingBody);
        waiting.clear();
        return;
    case Request::Definition: {
        std::vector<Location> locations;
        // The answer may be one place, a list of them or null; null leaves the list empty, and the
        // handler is called all the same.
        if (result.is_object()) {
            locations.push_back(LocationOf(result));
        } else if (result.is_array()) {
            for (const Json& item : result) {
                if (item.is_object())
                    locations.push_back(LocationOf(item));
            }
        }
        if (onDefinition)
            onDefinition(id, std::move(locations));
        return;
    }
    case Request::Shutdown:
        // Sent before Stop, whose onStopped handler may lead the owner to end the connection.
        Send(Json{{"jsonrpc", "2.0"}, {"method", "exit"}}.dump());
        Stop();
        return;
    }
}

// Trims the common start, then the common end, and describes the rest. From "a\nbcd" to "a\nbXd",
// start is 3 and end is 1, which gives the range (1, 1) to (1, 2) and the text "X".
TextChange ChangeBetween(std::string_view before, std::string_view after)
{
    const size_t shorter = std::min(before.size(), after.size());
    size_t start = 0;
    while (start < shorter && before[start] == after[start])
        ++start;
    size_t end = 0;
    // The limit keeps the end from overlapping the start. From "aa" to "aaa", start is 2 and end
    // must stay 0; counting the same letters again would make the length of the new text wrap
    // below zero.
    while (end < shorter - start &&
           before[before.size() - 1 - end] == after[after.size() - 1 - end])
        ++end;
    // A line end of two bytes is not cut in two.
    if (start > 0 && before[start - 1] == '\r')
        --start;
    // The kept end would begin at the '\n' of a "\r\n", so that byte is given back to the change.
    // From "a\r\nb" to "ac\nb", end falls from 2 to 1 and the text is "c\n".
    if (end > 0 && before.size() - end > start && before[before.size() - end] == '\n' &&
        before[before.size() - end - 1] == '\r')
        --end;
    TextChange change;
    // Turns a byte offset in the old text into a line, by counting the line ends before it, and a
    // column, by measuring from the last of them. Offset 0 is handled apart because at - 1 would
    // wrap.
    auto place = [&before](size_t at, int& line, int& column) {
        line = static_cast<int>(std::count(before.begin(), before.begin() + at, '\n'));
        const size_t lineStart = before.rfind('\n', at == 0 ? std::string_view::npos : at - 1);
        column = static_cast<int>(at - (lineStart == std::string_view::npos || at == 0
                                             ? 0
                                             : lineStart + 1));
    };
    place(start, change.startLine, change.startColumn);
    place(before.size() - end, change.endLine, change.endColumn);
    change.text = after.substr(start, after.size() - end - start);
    return change;
}

std::string UriFromFile(const std::string& path)
{
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error)
        absolute = path;
    // Normalizing resolves "." and ".." by the text alone, without looking at the disk, so
    // symbolic links are not followed.
    const std::string text = absolute.lexically_normal().string();
    std::string uri = "file://";
    static const char* const hex = "0123456789ABCDEF";
    for (unsigned char c : text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '/' || c == '-' || c == '_' ||
                           c == '.' || c == '~';
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

std::string FileFromUri(const std::string& uri)
{
    const std::string_view scheme = "file://";
    if (uri.compare(0, scheme.size(), scheme) != 0)
        return "";
    std::string path;
    auto digit = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    for (size_t i = scheme.size(); i < uri.size(); ++i) {
        // A '%' without two hex digits after it is kept as it stands. For "%20" the digits 2 and 0
        // give 32, a space.
        if (uri[i] == '%' && i + 2 < uri.size() && digit(uri[i + 1]) >= 0 &&
            digit(uri[i + 2]) >= 0) {
            path += static_cast<char>(digit(uri[i + 1]) * 16 + digit(uri[i + 2]));
            i += 2;
        } else {
            path += uri[i];
        }
    }
    // "file://host/path" names another machine's file.
    return path.empty() || path[0] != '/' ? "" : path;
}

std::string LanguageOfFile(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // A dot in a directory name is no extension: "dir.d/Makefile" has none.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    std::string extension = path.substr(dot + 1);
    // Compared before the letters are lowered, as afterwards "c" and "C" could not be told apart.
    if (extension == "c")
        return "c";
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // "file.C" is C++, as compilers take it.
    for (const char* known : {"c", "cpp", "cc", "cxx", "c++", "h", "hpp", "hh", "hxx", "h++", "ipp",
                              "inl", "tcc", "cppm", "ixx"}) {
        if (extension == known)
            return "cpp";
    }
    return "";
}

}  // namespace quillet
