#include "model/conditionals.h"

#include "model/analyse.h"
#include "model/node.h"
#include "model/statement_reading.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>

namespace quillet {

namespace {

// Conditionals nested deeper than this are plain directives: no code is nested so deep, and
// a file of nothing but "#if" lines must not cost a frame and a signature level each.
constexpr size_t DeepestConditional = 256;

bool IsWordCharacter(char c)
{
    return IsIdentifierCharacter(c, false);
}

// Directive lines.

enum class DirectiveKind { If, Elif, Else, Endif, Error, Other };

struct Directive {
    DirectiveKind kind = DirectiveKind::Other;
    std::string condition;  // for If and Elif: the condition, comments and splices out
    bool zero = false;      // the condition is 0
};

// The text of a directive after its "#", with line splices and comments taken out and every
// run of blanks made one space, trimmed.
std::string DirectiveText(std::string_view raw)
{
    std::string out;
    bool blank = false;
    size_t i = 0;
    auto putBlank = [&] { blank = !out.empty(); };
    while (i < raw.size()) {
        const char c = raw[i];
        if (c == '\\') {
            size_t after = i + 1;
            while (after < raw.size() && raw[after] != '\n' && IsBlank(raw[after]))
                ++after;
            if (after < raw.size() && raw[after] == '\n') {
                i = after + 1;
                continue;
            }
        }
        if (c == '/' && i + 1 < raw.size() && raw[i + 1] == '/')
            break;
        if (c == '/' && i + 1 < raw.size() && raw[i + 1] == '*') {
            const size_t end = raw.find("*/", i + 2);
            i = end == std::string_view::npos ? raw.size() : end + 2;
            putBlank();
            continue;
        }
        if (IsBlank(c)) {
            putBlank();
            ++i;
            continue;
        }
        if (blank)
            out += ' ';
        blank = false;
        out += c;
        ++i;
    }
    return out;
}

// Reads the directive whose "#" begins `raw`, which runs to the end of its last line.
Directive ReadDirective(std::string_view raw)
{
    Directive directive;
    const std::string text = DirectiveText(raw.substr(1));
    size_t length = 0;
    while (length < text.size() && IsWordCharacter(text[length]))
        ++length;
    const std::string_view word(text.data(), length);
    std::string condition = text.substr(length);
    if (!condition.empty() && condition.front() == ' ')
        condition.erase(0, 1);
    if (word == "if" || word == "elif") {
        directive.kind = word == "if" ? DirectiveKind::If : DirectiveKind::Elif;
        directive.condition = condition;
        directive.zero = condition == "0";
    } else if (word == "ifdef" || word == "elifdef") {
        directive.kind = word == "ifdef" ? DirectiveKind::If : DirectiveKind::Elif;
        directive.condition = "defined(" + condition + ")";
    } else if (word == "ifndef" || word == "elifndef") {
        directive.kind = word == "ifndef" ? DirectiveKind::If : DirectiveKind::Elif;
        directive.condition = "!defined(" + condition + ")";
    } else if (word == "else") {
        directive.kind = DirectiveKind::Else;
    } else if (word == "endif") {
        directive.kind = DirectiveKind::Endif;
    } else if (word == "error") {
        directive.kind = DirectiveKind::Error;
    }
    return directive;
}

// Whether `text` may hold a conditional at all: a "#", maybe blanks, then "if", "el" or
// "endif". A file without one (most headers of no platform) costs one quick look.
bool MayHoldConditionals(std::string_view text)
{
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    for (const char* at = begin; at < end;) {
        const void* found = std::memchr(at, '#', static_cast<size_t>(end - at));
        if (found == nullptr)
            return false;
        const char* word = static_cast<const char*>(found) + 1;
        while (word < end && (*word == ' ' || *word == '\t'))
            ++word;
        const std::string_view rest(word, static_cast<size_t>(end - word));
        if (rest.starts_with("if") || rest.starts_with("el") || rest.starts_with("endif"))
            return true;
        at = word;
    }
    return false;
}

// The lines of a file as the loader splits them.

// One line: its text is [start, end) without trailing blanks, as the scanner trims every
// line it reads; `next` is where the next line starts, or npos for the last line.
struct Line {
    size_t start;
    size_t end;
    size_t next;
};

constexpr size_t NoLine = std::string_view::npos;

class FileLines {
public:
    explicit FileLines(std::string_view text) : text(text) {}

    Line First() const { return At(0); }
    Line Next(const Line& line) const { return At(line.next); }

private:
    // A file that ends without a line end reads as if it had one, and the text after the
    // last line end is one more (empty) line: the last line is always empty.
    Line At(size_t start) const
    {
        if (start >= text.size())
            return {text.size(), text.size(), NoLine};
        const void* found = std::memchr(text.data() + start, '\n', text.size() - start);
        const size_t lineEnd = found == nullptr
                                   ? text.size()
                                   : static_cast<size_t>(static_cast<const char*>(found) -
                                                         text.data());
        size_t end = lineEnd;
        while (end > start && IsBlank(text[end - 1]))
            --end;
        return {start, end, found == nullptr ? text.size() : lineEnd + 1};
    }

    std::string_view text;
};

bool IsLastLine(const Line& line)
{
    return line.next == NoLine;
}

// The first character of `text` that is not a blank, or the text's size.
size_t FirstNonBlank(std::string_view text)
{
    size_t at = 0;
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    return at;
}

// Pairing the braces.

// Signatures: the conditions that a brace stands under, as a tree of interned ids in which
// a signature's parent is the signature without its innermost condition. 0 is no condition.
class Signatures {
public:
    Signatures() : parent{0}, depth{0} {}

    int Inner(int outer, int key)
    {
        const std::uint64_t pair =
            (static_cast<std::uint64_t>(static_cast<std::uint32_t>(outer)) << 32) |
            static_cast<std::uint32_t>(key);
        const auto [found, added] = ids.try_emplace(pair, static_cast<int>(parent.size()));
        if (added) {
            parent.push_back(outer);
            depth.push_back(depth[static_cast<size_t>(outer)] + 1);
        }
        return found->second;
    }

    // Whether `shorter` is `longer` without one or more of its innermost conditions.
    bool IsOuter(int shorter, int longer) const
    {
        int walked = longer;
        const int target = depth[static_cast<size_t>(shorter)];
        if (depth[static_cast<size_t>(walked)] <= target)
            return false;
        while (depth[static_cast<size_t>(walked)] > target)
            walked = parent[static_cast<size_t>(walked)];
        return walked == shorter;
    }

    size_t Count() const { return parent.size(); }

private:
    std::unordered_map<std::uint64_t, int> ids;
    std::vector<int> parent;
    std::vector<int> depth;
};

class Pairing {
public:
    explicit Pairing(Signatures& signatures) : signatures(signatures) {}

    bool Empty() const { return open.empty(); }

    void Open(size_t offset, int signature, bool conditional)
    {
        order.push_back(Opening);
        open.push_back({offset, signature, conditional});
        ++OpenCount(signature);
    }

    // False when the brace closes nothing and stays in the text as it always did: outside
    // every conditional, with no open brace at all.
    bool Close(size_t offset, int signature, bool conditional)
    {
        order.push_back(Closing);
        if (OpenCount(signature) > 0) {
            for (;;) {
                const OpenBrace top = open.back();
                if (top.signature == signature) {
                    Pop();
                    return true;
                }
                // Open braces under more conditions than the closing one give way to it; a
                // closing brace under more conditions than the open one stays text.
                if (signatures.IsOuter(signature, top.signature)) {
                    inert.push_back(top.offset);
                    Pop();
                    continue;
                }
                if (!signatures.IsOuter(top.signature, signature))
                    Pop();  // they part: they pair as if there were no conditionals
                else
                    inert.push_back(offset);
                return true;
            }
        }
        if (conditional) {
            // Under conditions that part from those of the open brace, it pairs with it as if
            // there were no conditionals; otherwise it closes nothing and stays text.
            if (!open.empty() && !signatures.IsOuter(open.back().signature, signature) &&
                !signatures.IsOuter(signature, open.back().signature))
                Pop();
            else
                inert.push_back(offset);
            return true;
        }
        if (open.empty()) {
            order.back() = Dropped;
            return false;
        }
        Pop();
        return true;
    }

    // The open braces left at the end: those under a conditional stay text, but for those
    // under no condition while a body outside conditionals is left open too. Saving closes
    // such a body at the end, and when the file is read again its closing braces pair with
    // the open braces under no condition nearest to them, which must then be open already.
    void Finish()
    {
        const bool closedAtTheEnd =
            std::any_of(open.begin(), open.end(),
                        [](const OpenBrace& brace) { return !brace.conditional; });
        closedAtEnd = 0;
        for (const OpenBrace& brace : open) {
            if (brace.conditional && !(closedAtTheEnd && brace.signature == 0))
                inert.push_back(brace.offset);
            else
                ++closedAtEnd;
        }
        open.clear();
    }

    // Whether the text that saving writes after these decisions would have braces that pair
    // up by themselves: the braces kept as text are braces of it again, the closing braces
    // that close nothing are gone and the bodies left open are closed at the end. Read
    // again, such a text would not be looked at for conditionals, and the braces kept as
    // text would shape its tree.
    bool SavedTextPairsUp() const
    {
        long depth = 0;
        for (const Brace brace : order) {
            if (brace == Opening) {
                ++depth;
            } else if (brace == Closing) {
                if (depth == 0)
                    return false;
                --depth;
            }
        }
        return depth == static_cast<long>(closedAtEnd);
    }

    std::vector<size_t> inert;

private:
    struct OpenBrace {
        size_t offset;
        int signature;
        bool conditional;
    };

    int& OpenCount(int signature)
    {
        if (openCount.size() < signatures.Count())
            openCount.resize(signatures.Count(), 0);
        return openCount[static_cast<size_t>(signature)];
    }

    void Pop()
    {
        --OpenCount(open.back().signature);
        open.pop_back();
    }

    // Every brace met, in the order of the text.
    enum Brace : std::uint8_t { Opening, Closing, Dropped };
    std::vector<Brace> order;
    size_t closedAtEnd = 0;  // open braces that saving closes at the end

    Signatures& signatures;
    std::vector<OpenBrace> open;
    std::vector<int> openCount;  // open braces per signature
};

// The walk through the file.

// Walks the text as the loader's analysis goes through it, statement by statement, and
// pairs the block braces it meets. The pairs of braces under a conditional are made when the
// outermost conditional ends, once it is known which conditionals are transparent; a closing
// brace outside every conditional is paired at once, since whether it closes anything
// decides whether it ends its statement.
class BraceWalk {
public:
    BraceWalk(std::string_view text, const std::vector<size_t>& dissolved)
        : text(text), lines(text), dissolved(dissolved), pairing(signatures)
    {
    }

    // False when conditionals were still open at the end: their offsets are in `unclosed`.
    bool Run();

    std::vector<size_t> unclosed;
    std::vector<size_t> Inert() { return std::move(pairing.inert); }
    bool SavedTextPairsUp() const { return pairing.SavedTextPairsUp(); }

    // The file's lines as ReadStatement reads them: as they are, since expanding tabs and
    // taking out indentation, as the scanner does, change nothing of how they read.
    size_t at = 0;  // in the current line
    std::string_view Text() const { return text.substr(line.start, line.end - line.start); }
    bool IsLast() const { return IsLastLine(line); }
    void Next(Further)
    {
        line = lines.Next(line);
        at = 0;
    }
    size_t Begin() { return StrayLead(); }
    size_t StrayLead();
    void DirectiveBegins(size_t hash) { directiveStart = line.start + hash; }
    void DirectiveEnds();
    int OpensBody()
    {
        OpenBrace(line.start + at - 1);
        return ScanOpenBrace;
    }
    int ClosesBody() { return CloseBrace(line.start + at - 1) ? ScanCloseBrace : 0; }

private:
    enum class Go { On, Stop };

    // One conditional while it is read.
    struct Frame {
        int group = -1;      // index into `groups`; -1 when the conditional is dissolved
        size_t offset = 0;   // where its "#" stands
        int branch = 0;      // the branch being read, from 0
        int key = -1;        // the conditions of the branch being read
        int delta = 0;       // what the branch being read did to the brace depth so far
        bool error = false;  // the branch being read holds #error
        bool zero = false;   // the branch being read has the condition 0
        bool hasElse = false;
        bool counted = false;  // some branch's delta counts
        bool equal = true;     // every counted delta is the same
        int common = 0;        // the first counted delta
        int live = -1;         // the branch that counts, once met
    };

    struct Group {
        bool transparent = false;
        int live = -1;
    };

    // What the walk met under a conditional, kept until the outermost conditional ends.
    struct Event {
        enum Kind : std::uint8_t { Open, Close, Begin, Branch, End } kind;
        int group;
        int key;
        size_t value;  // a brace's offset; a branch's number
    };

    Go Statement();
    Go CutAfter();
    bool StrayHere() const { return depth == 0 && pairing.Empty(); }
    // The directive whose "#" is at `hash`, up to `end`.
    void ReadDirectiveAt(size_t hash, size_t end);
    void OpenBrace(size_t offset);
    bool CloseBrace(size_t offset);
    void EndBranch(Frame& frame);
    int Key(int previous, const std::string& condition);
    void PairEvents();

    std::string_view text;
    FileLines lines;
    const std::vector<size_t>& dissolved;
    Line line{};
    size_t directiveStart = NoLine;  // the "#" of the directive being passed over

    std::vector<Frame> frames;
    size_t depth = 0;    // frames that are not dissolved
    size_t ignored = 0;  // conditionals too deep to count, open inside the innermost frame
    std::vector<Group> groups;
    std::vector<Event> events;
    std::unordered_map<std::string, int> conditions;
    std::unordered_map<std::uint64_t, int> keys;
    Signatures signatures;
    Pairing pairing;
};

bool BraceWalk::Run()
{
    line = lines.First();
    at = 0;
    while (Statement() == Go::On) {
    }
    if (depth > 0) {
        for (const Frame& frame : frames) {
            if (frame.group >= 0)
                unclosed.push_back(frame.offset);
        }
        return false;
    }
    pairing.Finish();
    return true;
}

BraceWalk::Go BraceWalk::Statement()
{
    // No brace is marked to stay text while this walk finds the ones to mark.
    const int code = ReadStatement(*this, ScanContext{}).code;
    return GroupOfScan(code) == ScanGroup::RunsPast ? Go::Stop : CutAfter();
}

// The statement ends right before `at` on `line`; the analysis goes on after it.
BraceWalk::Go BraceWalk::CutAfter()
{
    if (at >= Text().size()) {
        if (IsLastLine(line))
            return Go::Stop;
        line = lines.Next(line);
        at = 0;
        return Go::On;
    }
    if (IsLastLine(line) && StaysWithStatement(Text().substr(at)))
        return Go::Stop;
    return Go::On;
}

// Where a closing brace closes nothing, the run of blanks, words, label colons and closing
// braces that leads the line from `at`: the braces in it close nothing.
size_t BraceWalk::StrayLead()
{
    if (!StrayHere())
        return at;
    const size_t end = at + LeadWithBracesEnd(Text().substr(at));
    for (size_t position = at; position < end; ++position) {
        if (text[line.start + position] == '}')
            CloseBrace(line.start + position);
    }
    return end;
}

void BraceWalk::DirectiveEnds()
{
    if (directiveStart == NoLine)
        return;
    ReadDirectiveAt(directiveStart, line.end);
    directiveStart = NoLine;
}

void BraceWalk::OpenBrace(size_t offset)
{
    if (depth == 0) {
        pairing.Open(offset, 0, false);
        return;
    }
    events.push_back({Event::Open, -1, -1, offset});
    for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame) {
        if (frame->group >= 0) {
            ++frame->delta;
            break;
        }
    }
}

bool BraceWalk::CloseBrace(size_t offset)
{
    if (depth == 0)
        return pairing.Close(offset, 0, false);
    events.push_back({Event::Close, -1, -1, offset});
    for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame) {
        if (frame->group >= 0) {
            --frame->delta;
            break;
        }
    }
    return true;
}

int BraceWalk::Key(int previous, const std::string& condition)
{
    const auto [found, added] =
        conditions.try_emplace(condition, static_cast<int>(conditions.size()));
    const std::uint64_t pair =
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(previous)) << 32) |
        static_cast<std::uint32_t>(found->second);
    return keys.try_emplace(pair, static_cast<int>(keys.size())).first->second;
}

void BraceWalk::EndBranch(Frame& frame)
{
    if (frame.error)
        return;
    if (!frame.counted) {
        frame.counted = true;
        frame.common = frame.delta;
    } else if (frame.delta != frame.common) {
        frame.equal = false;
    }
    if (frame.live < 0 && !frame.zero)
        frame.live = frame.branch;
}

void BraceWalk::ReadDirectiveAt(size_t hash, size_t end)
{
    const Directive directive = ReadDirective(text.substr(hash, end - hash));
    switch (directive.kind) {
    case DirectiveKind::If: {
        if (ignored > 0 || frames.size() >= DeepestConditional) {
            ++ignored;
            return;
        }
        Frame frame;
        frame.offset = hash;
        frame.key = Key(-1, "if " + directive.condition);
        frame.zero = directive.zero;
        if (!std::binary_search(dissolved.begin(), dissolved.end(), hash)) {
            frame.group = static_cast<int>(groups.size());
            groups.emplace_back();
            events.push_back({Event::Begin, frame.group, frame.key, 0});
            ++depth;
        }
        frames.push_back(frame);
        return;
    }
    case DirectiveKind::Elif:
    case DirectiveKind::Else: {
        if (ignored > 0 || frames.empty())
            return;
        Frame& frame = frames.back();
        EndBranch(frame);
        ++frame.branch;
        frame.delta = 0;
        frame.error = false;
        if (directive.kind == DirectiveKind::Else) {
            frame.hasElse = true;
            frame.zero = false;
            frame.key = Key(frame.key, "else");
        } else {
            frame.zero = directive.zero;
            frame.key = Key(frame.key, "elif " + directive.condition);
        }
        if (frame.group >= 0)
            events.push_back({Event::Branch, frame.group, frame.key,
                              static_cast<size_t>(frame.branch)});
        return;
    }
    case DirectiveKind::Endif: {
        if (ignored > 0) {
            --ignored;
            return;
        }
        if (frames.empty())
            return;
        Frame frame = frames.back();
        frames.pop_back();
        EndBranch(frame);
        if (!frame.hasElse) {
            // The #else that is not written: empty, and the branch that counts when no
            // other does.
            ++frame.branch;
            frame.delta = 0;
            frame.error = false;
            frame.zero = false;
            EndBranch(frame);
        }
        if (frame.group < 0)
            return;
        --depth;
        Group& group = groups[static_cast<size_t>(frame.group)];
        group.transparent = frame.equal;
        group.live = frame.live;
        events.push_back({Event::End, frame.group, -1, 0});
        if (group.transparent) {
            for (auto outer = frames.rbegin(); outer != frames.rend(); ++outer) {
                if (outer->group >= 0) {
                    outer->delta += frame.common;
                    break;
                }
            }
        }
        if (depth == 0)
            PairEvents();
        return;
    }
    case DirectiveKind::Error:
        if (ignored == 0 && !frames.empty())
            frames.back().error = true;
        return;
    case DirectiveKind::Other:
        return;
    }
}

// Pairs the braces met under the outermost conditional that has just ended. The braces of
// the branch that counts of a transparent conditional stand under the conditions around it;
// every other branch adds its own conditions.
void BraceWalk::PairEvents()
{
    std::vector<int> outer;
    int signature = 0;
    for (const Event& event : events) {
        switch (event.kind) {
        case Event::Open:
            pairing.Open(event.value, signature, true);
            break;
        case Event::Close:
            pairing.Close(event.value, signature, true);
            break;
        case Event::Begin:
        case Event::Branch: {
            if (event.kind == Event::Begin)
                outer.push_back(signature);
            const int around = outer.back();
            const Group& group = groups[static_cast<size_t>(event.group)];
            const bool counts = group.transparent && group.live == static_cast<int>(event.value);
            signature = counts ? around : signatures.Inner(around, event.key);
            break;
        }
        case Event::End:
            signature = outer.back();
            outer.pop_back();
            break;
        }
    }
    events.clear();
    groups.clear();
}

// While editing.

// A conditional around a place in the tree.
struct Enclosing {
    bool dead = false;      // the place is in a branch that does not count
    bool seenLive = false;  // a branch that counts has begun before or at the place
};

// Whether `text` is a directive line; then `directive` says which.
bool ReadDirectiveLine(std::string_view text, Directive& directive)
{
    const size_t first = FirstNonBlank(text);
    if (first >= text.size() || text[first] != '#')
        return false;
    directive = ReadDirective(std::string_view(text).substr(first));
    return true;
}

void Apply(const Directive& directive, std::vector<Enclosing>& stack)
{
    switch (directive.kind) {
    case DirectiveKind::If:
        stack.push_back({directive.zero, !directive.zero});
        break;
    case DirectiveKind::Elif:
        if (stack.empty())
            break;
        if (stack.back().seenLive) {
            stack.back().dead = true;
        } else {
            stack.back().dead = directive.zero;
            stack.back().seenLive = !directive.zero;
        }
        break;
    case DirectiveKind::Else:
        if (stack.empty())
            break;
        stack.back().dead = stack.back().seenLive;
        stack.back().seenLive = true;
        break;
    case DirectiveKind::Endif:
        if (!stack.empty())
            stack.pop_back();
        break;
    case DirectiveKind::Error:
    case DirectiveKind::Other:
        break;
    }
}

// The block before `node` in the order of the text, or null at the start.
const Node* BlockBefore(const Node* node)
{
    if (node->prev != node) {
        const Node* before = node->prev;
        while (before->firstSub != before)
            before = before->lastSub;
        return before;
    }
    const Node* parent = node->parent;
    return parent == node || parent->IsRoot() ? nullptr : parent;
}

// The block after `node` in the order of the text within `top`'s subtree, or null after it.
const Node* BlockAfter(const Node* node, const Node* top)
{
    if (node->count > 0)
        return node->firstSub;
    while (node != top && node->next == node)
        node = node->parent;
    return node == top ? nullptr : static_cast<const Node*>(node->next);
}

// Applies the directives among `block`'s own lines.
void ApplyLines(const Node& block, std::vector<Enclosing>& stack)
{
    for (const StringOfNode* line = block.strings.first;; line = line->next) {
        Directive directive;
        if (line->text.ReadsAsConditional() && ReadDirectiveLine(line->text, directive))
            Apply(directive, stack);
        if (line->next == line)
            break;
    }
}

// The conditionals around the start of every top-level block of one tree, read in one pass
// and kept while ConditionalLayout() stays: a typed brace then reads no more than its own
// top-level block. Global, as that number is: a block does not know its document.
struct KeptLayout {
    std::uint64_t layout = 0;
    const Node* root = nullptr;
    std::vector<std::vector<Enclosing>> stacks;            // the first is empty
    std::unordered_map<const Node*, std::size_t> atStart;  // a top-level block's stack
};
KeptLayout kept;

// The conditionals around the start of the top-level block `top`, outermost first.
const std::vector<Enclosing>& AroundTopLevelBlock(const Node& top)
{
    const Node* root = top.parent;
    if (kept.root != root || kept.layout != ConditionalLayout()) {
        kept.root = root;
        kept.stacks.assign(1, {});
        kept.atStart.clear();
        kept.atStart.reserve(static_cast<std::size_t>(root->count));
        std::vector<Enclosing> stack;
        for (const Node* block = root->firstSub;; block = block->next) {
            if (!stack.empty())
                kept.stacks.push_back(stack);
            kept.atStart.emplace(block, stack.empty() ? 0 : kept.stacks.size() - 1);
            for (const Node* in = block; in != nullptr; in = BlockAfter(in, block))
                ApplyLines(*in, stack);
            if (block->next == block)
                break;
        }
        kept.layout = ConditionalLayout();
    }
    return kept.stacks[kept.atStart.at(&top)];
}

// The conditionals around `line`, one of `lines`, outermost first, read from the text before
// it.
std::vector<Enclosing> EnclosingAt(const StringsOfNode& lines, const StringOfNode* line)
{
    std::vector<Enclosing> stack;
    const Node* owner = lines.Owner();
    if (owner != nullptr && !owner->IsRoot()) {
        const Node* top = TopLevelBlock(*owner);
        stack = AroundTopLevelBlock(*top);
        for (const Node* block = top; block != owner; block = BlockAfter(block, top))
            ApplyLines(*block, stack);
    }
    for (const StringOfNode* before = lines.first; before != line;) {
        Directive directive;
        if (ReadDirectiveLine(before->text, directive))
            Apply(directive, stack);
        if (before->next == before)
            break;
        before = before->next;
    }
    return stack;
}

// Whether a conditional that holds `line`, one of `lines`, began after the opening brace of
// the body that the lines stand in: its #if is met, without its #endif, on the way back from
// `line` to the body's header (at the top level, to the start of the text).
bool InConditionalOfItsBody(const StringsOfNode& lines, const StringOfNode* line)
{
    const Node* owner = lines.Owner();
    // At the top level the conditionals around the line are those that began in its body.
    if (owner == nullptr || owner->IsRoot() || owner->parent->IsRoot())
        return !EnclosingAt(lines, line).empty();
    int closed = 0;  // #endif lines whose #if is not met yet
    auto beginsOne = [&closed](const StringOfNode& before) {
        Directive directive;
        if (!ReadDirectiveLine(before.text, directive))
            return false;
        if (directive.kind == DirectiveKind::Endif)
            ++closed;
        else if (directive.kind == DirectiveKind::If && closed-- == 0)
            return true;
        return false;
    };
    if (line != lines.first) {
        for (const StringOfNode* before = line->prev;; before = before->prev) {
            if (beginsOne(*before))
                return true;
            if (before->prev == before)
                break;
        }
    }
    const Node* header = owner->parent;
    for (const Node* block = BlockBefore(owner); block != nullptr && block != header;
         block = BlockBefore(block)) {
        for (const StringOfNode* before = block->strings.last;; before = before->prev) {
            if (beginsOne(*before))
                return true;
            if (before->prev == before)
                break;
        }
    }
    return false;
}

}  // namespace

std::vector<size_t> InertBraces(std::string_view text)
{
    if (!MayHoldConditionals(text))
        return {};
    // A conditional left open at the end counts as no conditional: the closing braces that
    // saving adds at the end would land in it. Dissolving one can change how the text
    // reads after it, so the walk is made again, a few times at most.
    std::vector<size_t> dissolved;
    for (int attempt = 0; attempt < 4; ++attempt) {
        BraceWalk walk(text, dissolved);
        if (walk.Run()) {
            const bool pairsUp = walk.SavedTextPairsUp();
            std::vector<size_t> inert = walk.Inert();
            // What saving writes would be read without a look at conditionals, so that the
            // braces kept as text would open and close bodies: the file is read so at once.
            if (pairsUp)
                return {};
            std::sort(inert.begin(), inert.end());
            return inert;
        }
        dissolved.insert(dissolved.end(), walk.unclosed.begin(), walk.unclosed.end());
        std::sort(dissolved.begin(), dissolved.end());
        dissolved.erase(std::unique(dissolved.begin(), dissolved.end()), dissolved.end());
    }
    return {};
}

bool FindInertBraceMarks(std::string_view text, int& openMark, int& closeMark)
{
    std::array<bool, 256> present{};
    for (char c : text)
        present[static_cast<unsigned char>(c)] = true;
    openMark = closeMark = -1;
    // Bytes from 0x7F up are no blank and nothing the scanner looks for; UTF-8 never holds
    // 0xF5 to 0xFF.
    for (int mark = 0xFF; mark >= 0x7F; --mark) {
        if (present[static_cast<size_t>(mark)])
            continue;
        if (openMark < 0) {
            openMark = mark;
        } else {
            closeMark = mark;
            return true;
        }
    }
    return false;
}

void RestoreInertBraces(Node& root, int openMark, int closeMark)
{
    const char open = static_cast<char>(openMark);
    const char close = static_cast<char>(closeMark);
    if (root.firstSub == &root)
        return;
    // The root's own line is the document's name, no text of the file.
    Node* node = root.firstSub;
    for (;;) {
        for (StringOfNode* line = node->strings.first;; line = line->next) {
            LineText& text = line->text;
            for (size_t at = 0; at < text.size(); ++at) {
                if (text[at] == open || text[at] == close) {
                    text.SetAt(at, text[at] == open ? '{' : '}');
                    node->keptBraces = 1;
                }
            }
            if (line->next == line)
                break;
        }
        if (node->firstSub != node) {
            node = node->firstSub;
            continue;
        }
        while (node != &root && node->next == node)
            node = node->parent;
        if (node == &root)
            return;
        node = node->next;
    }
}

bool BraceStaysText(const StringsOfNode& lines, const StringOfNode* line, char brace)
{
    if (lines.Owner() != nullptr && lines.Owner()->keptBraces != 0)
        return true;
    // With no line of conditional compilation anywhere, there is nothing to read: a brace
    // typed into a large file must not cost a walk over all the text before it.
    if (ConditionalLines() == 0)
        return false;
    if (brace == '}')
        return InConditionalOfItsBody(lines, line);
    const std::vector<Enclosing> stack = EnclosingAt(lines, line);
    return std::any_of(stack.begin(), stack.end(),
                       [](const Enclosing& enclosing) { return enclosing.dead; });
}

}  // namespace quillet
