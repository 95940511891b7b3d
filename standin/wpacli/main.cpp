// Stand-in for the Wi-Fi client's command-line front end on the desktop build.
//
// It answers the subcommands the system uses in wpa_cli's own output format and
// keeps the client's state in $PELORIN_ROOT/standin/wpa_cli.json:
//   scan        networks in range: {bssid, freq, level, flags, ssid | ssid_hex, psk?}
//   scan_raw    text printed for scan_result instead of the table (bad data)
//   status_raw  text printed for status instead of the client's state
//   networks    configured networks {id, ssid_hex, psk, key_mgmt, priority, disabled}
//   join_seq    states every join goes through (one per status call, the
//               last one stays); without it a join follows the scan table:
//               right passphrase or open network -> COMPLETED, wrong -> refused
//   faults      [{args: [...] ("*" any), reply, times, sleep, until, unreachable}]
//               (until: a path; the call waits, at most 60 s, until it exists)
// save_config writes $PELORIN_ROOT/etc/wpa_supplicant.conf in the client's
// format and reconfigure reads that file back. Every call's arguments are
// appended to $PELORIN_ROOT/standin/wpa_cli.log, one JSON array per line.
// Calls take $PELORIN_ROOT/standin/wpa_cli.lock (flock) while they read and
// write the state; a fault's sleep lets it go first.
//
// A compiled program: the tests start it hundreds of times.
#include "standin/wpacli/value.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace wpacli;

namespace {

// State and configuration files larger than this are not read.
constexpr std::size_t kMaxFileBytes = 16 * 1024 * 1024;

const char* const kOwnAddress = "02:00:00:5e:10:01";

// Filled by main() before run() starts and only read afterwards. The log and lock names are
// derived from the state file's name, so these three lie side by side.
struct Paths
{
    std::string state, log, lock, conf;
};

Paths g_paths;

std::string join(const std::string& dir, const char* rest)
{
    if (!dir.empty() && dir.back() == '/')
        return dir + rest;
    return dir + "/" + rest;
}

// The part before the last slash, without the slashes that end it: "/a//b" gives "/a", "/x" gives
// "/", and a name without a slash gives an empty string, which makeDirs() takes as nothing to do.
std::string dirName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    std::size_t end = slash;
    while (end > 0 && path[end - 1] == '/')
        --end;
    return end == 0 ? path.substr(0, slash + 1) : path.substr(0, end);
}

// Reads errno, so it must be called before another system call can change it. It does not return;
// main() turns the fault into a message and exit status 1.
[[noreturn]] void osFault(const std::string& what)
{
    fault("OSError", what + ": " + std::strerror(errno));
}

// Works upwards until it meets a folder that exists, then creates the missing ones on the way
// back. A path that exists but is no folder is a fault.
void makeDirs(const std::string& dir)
{
    if (dir.empty())
        return;
    struct stat st;
    if (::stat(dir.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode)) {
            // stat() succeeded, so errno holds nothing useful; it is set by hand for the message
            // osFault() builds.
            errno = EEXIST;
            osFault(dir);
        }
        return;
    }
    // The root's parent is the root itself; the comparison keeps the recursion from going round
    // for ever.
    const std::string parent = dirName(dir);
    if (!parent.empty() && parent != dir)
        makeDirs(parent);
    // Another call may create the folder between stat() and mkdir(), since run() comes here before
    // it holds the lock. EEXIST is therefore accepted.
    if (::mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST)
        osFault(dir);
}

// The whole file, or nothing when it cannot be opened or is too large.
bool readFile(const std::string& path, Bytes& out)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    out.clear();
    char buf[65536];
    while (true) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        // The size is tested before the block is added, so a file of exactly kMaxFileBytes still
        // passes. After a false return `out` may hold the first part of the file and must not be
        // used.
        if (n < 0 || out.size() + std::size_t(n) > kMaxFileBytes) {
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        out.append(buf, std::size_t(n));
    }
    ::close(fd);
    return true;
}

// write() may take only part of the data, so the loop goes on from `done` until all of it is out.
// On an error it closes the descriptor itself, because osFault() never comes back to the caller.
void writeAll(int fd, const Bytes& data, const std::string& path)
{
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // close() can overwrite errno, so the value from write() is kept for the message.
            const int e = errno;
            ::close(fd);
            errno = e;
            osFault(path);
        }
        done += std::size_t(n);
    }
}

// Callers choose between O_TRUNC, for files written anew, and O_APPEND, for the log and the lock
// file. The descriptor returned is always open, as a failure does not return, and the caller has
// to close it.
int openForWriting(const std::string& path, int flags)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0666);
    if (fd < 0)
        osFault(path);
    return fd;
}

// Some file systems report a failed write only at close(). Checking it before replaceFile() keeps
// an incomplete temporary file from taking the real one's place.
void closeFile(int fd, const std::string& path)
{
    if (::close(fd) != 0)
        osFault(path);
}

// Both names lie in the same folder, so rename() swaps the file in one step: a reader finds the
// old content or the new, never half of it.
void replaceFile(const std::string& from, const std::string& to)
{
    if (::rename(from.c_str(), to.c_str()) != 0)
        osFault(to);
}

// A null psk leaves the key out altogether, and startJoin() treats an entry without one as an open
// network.
Value scanEntry(const char* bssid, int freq, int level, const char* flags, const char* ssid, const char* psk)
{
    Value e = Value::newObject();
    put(e, "bssid", Value::text(bssid));
    put(e, "freq", Value::integer(freq));
    put(e, "level", Value::integer(level));
    put(e, "flags", Value::text(flags));
    put(e, "ssid", Value::text(ssid));
    if (psk)
        put(e, "psk", Value::text(psk));
    return e;
}

Value defaultScan()
{
    return Value::newList({scanEntry("02:1a:11:f0:00:01", 2437, -48, "[WPA2-PSK-CCMP][ESS]", "Clinic-WiFi", "screening42"),
                           scanEntry("02:1a:11:f0:00:02", 5180, -67, "[ESS]", "Guest", nullptr)});
}

// Adds the key only when it is missing; one that is present keeps its value. The Value is const,
// yet put() changes the object behind it, and the functions below rely on this to edit the state
// in place. A state file whose top level is a list, for example, ends in this fault.
void setDefault(const Value& st, const char* key, Value v)
{
    if (st.kind != Value::ObjectKind)
        fault("AttributeError", std::string("'") + st.typeName() + "' object has no attribute 'setdefault'");
    if (!has(st, key))
        put(st, key, std::move(v));
}

// A state file that is absent, too large, not UTF-8 or not parsed counts as empty, and the
// defaults are filled in. The next store() then writes a complete file in its place.
Value load()
{
    Value st;
    Bytes raw;
    std::optional<Value> parsed;
    if (readFile(g_paths.state, raw)) {
        if (const auto text = fromUtf8Strict(raw))
            parsed = parseJson(*text);
    }
    st = parsed ? *parsed : Value::newObject();
    setDefault(st, "scan", defaultScan());
    setDefault(st, "networks", Value::newList());
    setDefault(st, "faults", Value::newList());
    setDefault(st, "join", Value());
    return st;
}

// Writes beside the state file and renames afterwards, so a failure on the way leaves the previous
// state readable. The temporary name is fixed, which works because run() calls this while it holds
// the lock.
void store(const Value& st)
{
    makeDirs(dirName(g_paths.state));
    const std::string tmp = g_paths.state + ".tmp";
    const int fd = openForWriting(tmp, O_TRUNC);
    writeAll(fd, writeJson(st), tmp);
    closeFile(fd, tmp);
    replaceFile(tmp, g_paths.state);
}

// The client's printf_encode.
Text encode(const Bytes& raw)
{
    // Works on bytes, not characters, and the result is pure ASCII. The two UTF-8 bytes of an e
    // with an acute accent come out as \xc3\xa9, and a backslash is doubled so that it cannot be
    // mistaken for an escape.
    std::string out;
    for (unsigned char b : raw) {
        switch (b) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case 0x1b: out += "\\e"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (b >= 32 && b < 127) {
                out += char(b);
            } else {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\x%02x", b);
                out += buf;
            }
        }
    }
    return ascii(out.c_str());
}

Bytes hexBytes(const Value& v)
{
    const auto raw = fromHex(asText(v, "fromhex() argument"));
    if (!raw)
        fault("ValueError", "non-hexadecimal number found in fromhex() arg");
    return *raw;
}

// ssid_hex wins over ssid when an entry has both, as only the hex form can carry bytes that are
// not text. An entry with neither has an empty name.
Bytes scanSsid(const Value& entry)
{
    if (has(entry, "ssid_hex"))
        return hexBytes(at(entry, "ssid_hex"));
    return toUtf8Strict(asText(get(entry, "ssid", Value::text("")), "encode"));
}

// Returns 0 both for no quote and for a quote at the very start. Callers look for a closing quote,
// so either way a result of 0 means there is none.
std::size_t rfindQuote(const Text& v)
{
    const std::size_t q = v.rfind(U'"');
    return q == Text::npos ? 0 : q;
}

// A set_network string value: "text" or hex bytes; nothing when invalid.
std::optional<Bytes> parseString(const Text& value)
{
    // The last quote closes the value, so quotes inside it stay and text after it is dropped:
    // "a"b"c gives a"b. A pair of quotes with nothing between gives empty bytes, not nothing;
    // setNetwork() refuses those by length.
    if (value.size() >= 2 && value[0] == U'"' && rfindQuote(value) > 0)
        return toBytes(value.substr(1, rfindQuote(value) - 1));
    if (!value.empty() && value.size() % 2 == 0)
        return fromHex(value);
    return std::nullopt;
}

// Bytes from 128 up are let through, so names in UTF-8 pass.
bool hasCtrl(const Bytes& raw)
{
    for (unsigned char b : raw) {
        if (b < 32 || b == 127)
            return true;
    }
    return false;
}

bool startsWithQuote(const Text& v)
{
    return !v.empty() && v[0] == U'"';
}

// Digits after any leading '-': its integer; nothing when the text is not one.
std::optional<Value> integerText(const Text& value)
{
    std::size_t k = 0;
    while (k < value.size() && value[k] == U'-')
        ++k;
    if (k == value.size())
        return std::nullopt;
    std::string digits;
    for (std::size_t j = k; j < value.size(); ++j) {
        if (value[j] < U'0' || value[j] > U'9')
            return std::nullopt;
        digits += char(value[j]);
    }
    // "-5" gives -5, while an empty text, "-" and "5x" give nothing. Two or more minus signs
    // before digits, as in "--5", are a fault that ends the call instead of a plain FAIL.
    if (k > 1)
        fault("ValueError", "invalid literal for int() with base 10");
    return Value::bigInteger((k ? "-" : "") + digits);
}

// Ids are compared as printed text, because the command line delivers "0" where the state holds
// the number 0. The network returned is the one in the state, not a separate copy: setNetwork()
// and command() change it and the change is stored. None means no such id.
Value networkById(const Value& st, const Value& id)
{
    const Text want = str(id);
    for (const Value& n : items(at(st, "networks"))) {
        if (str(at(n, "id")) == want)
            return n;
    }
    return Value();
}

// Compares names as raw bytes, so a scan entry given with ssid matches a network kept as ssid_hex.
// When several entries share a name, the first in the table decides level, frequency and
// passphrase.
Value inRange(const Value& st, const Value& n)
{
    const Bytes ssid = hexBytes(get(n, "ssid_hex", Value::text("")));
    for (const Value& e : items(at(st, "scan"))) {
        if (scanSsid(e) == ssid)
            return e;
    }
    return Value();
}

Value stateList(std::initializer_list<const char*> states)
{
    List out;
    for (const char* s : states)
        out.push_back(Value::text(s));
    return Value::newList(std::move(out));
}

// The client picks the enabled network of highest priority and tries it.
void startJoin(const Value& st)
{
    Value best;
    for (const Value& n : items(at(st, "networks"))) {
        // A network fresh from add_network has no ssid_hex yet and cannot be joined, even once it
        // is enabled.
        if (truthy(get(n, "disabled")) || !has(n, "ssid_hex"))
            continue;
        // The comparison is strict, so among equal priorities the network listed first stays
        // chosen. A missing priority counts as 0, hence a negative one loses to it.
        if (best.isNone() || less(get(best, "priority", Value::integer(0)), get(n, "priority", Value::integer(0))))
            best = n;
    }
    if (best.isNone()) {
        // With nothing to join, any earlier join is dropped, and status reports INACTIVE.
        put(st, "join", Value());
        return;
    }
    Value seq = get(st, "join_seq");
    // A join_seq in the state replaces the whole decision below: neither range nor passphrase is
    // looked at.
    if (seq.isNone()) {
        // Passphrases are compared as stored text. A network without a psk therefore never matches
        // a protected entry and ends in DISCONNECTED, while an entry without a psk completes
        // whatever the network has configured.
        const Value e = inRange(st, best);
        if (e.isNone())
            seq = stateList({"SCANNING"});
        else if (get(e, "psk").isNone())
            seq = stateList({"SCANNING", "ASSOCIATING", "COMPLETED"});
        else if (equal(get(best, "psk"), get(e, "psk")))
            seq = stateList({"SCANNING", "ASSOCIATING", "ASSOCIATED", "COMPLETED"});
        else
            seq = stateList({"SCANNING", "ASSOCIATING", "ASSOCIATED", "4WAY_HANDSHAKE", "DISCONNECTED"});
    }
    // Only the id is kept, so currentState() looks the network up again and sees later changes to
    // it. Position 0 makes the next status call report the first state.
    Value join = Value::newObject();
    put(join, "id", at(best, "id"));
    put(join, "seq", seq);
    put(join, "pos", Value::integer(0));
    put(st, "join", join);
}

struct Current
{
    Value state;
    Value network;
};

// Reads the state at pos and, when advance is set, moves pos on for the next call. With three
// states, successive status calls report entries 0, 1, 2, 2 and so on. Callers that pass false see
// what the next status call would report: after two such calls they already find entry 2.
Current currentState(const Value& st, bool advance)
{
    const Value j = get(st, "join");
    if (!truthy(j))
        return {Value::text("INACTIVE"), Value()};
    Value seq = at(j, "seq");
    // An empty sequence would make `last` -1 and leave nothing to index, so it is replaced by a
    // single state.
    if (!truthy(seq))
        seq = stateList({"DISCONNECTED"});
    const Value last = Value::integer(std::int64_t(length(seq)) - 1);
    Value pos = at(j, "pos");
    // pos was stored one past the end after the last state was read; pulling it back here makes
    // that state hold.
    if (less(last, pos))
        pos = last;
    if (advance)
        put(j, "pos", addOne(pos));
    const Value state = index(seq, pos);
    return {state, networkById(st, at(j, "id"))};
}

Text concat(std::initializer_list<Text> parts)
{
    Text out;
    for (const Text& p : parts)
        out += p;
    return out;
}

// Ids are not written, so after a save and a reconfigure the networks are numbered from 0 in file
// order: with 0 removed, the former 1 becomes 0. Keys other than the five handled here stay in the
// state only.
Text renderConf(const Value& st)
{
    Text out = ascii("ctrl_interface=/var/run/wpa_supplicant\nupdate_config=1\n");
    for (const Value& n : items(at(st, "networks"))) {
        out += ascii("\nnetwork={");
        const Bytes raw = hexBytes(get(n, "ssid_hex", Value::text("")));
        // A quoted name may hold only printable ASCII; one other byte switches the whole name to
        // unquoted hex. parseString() reads both forms back, including a name that itself contains
        // a quote.
        bool plain = true;
        for (unsigned char b : raw) {
            if (b < 32 || b >= 127)
                plain = false;
        }
        if (plain)
            out += concat({ascii("\n\tssid=\""), ascii(raw.c_str()), ascii("\"")});
        else
            out += concat({ascii("\n\tssid="), ascii(toHex(raw).c_str())});
        if (!get(n, "psk").isNone())
            // The client writes a passphrase as it was given.
            out += concat({ascii("\n\tpsk=\""), asText(at(n, "psk"), "psk"), ascii("\"")});
        if (truthy(get(n, "key_mgmt")))
            out += concat({ascii("\n\tkey_mgmt="), asText(at(n, "key_mgmt"), "key_mgmt")});
        // A priority of 0 is left out, since startJoin() takes a missing one as 0 anyway.
        if (truthy(get(n, "priority")))
            out += concat({ascii("\n\tpriority="), formatInteger(at(n, "priority"))});
        if (truthy(get(n, "disabled")))
            out += ascii("\n\tdisabled=1");
        out += ascii("\n}");
    }
    return out + ascii("\n");
}

Value readConf()
{
    Value nets = Value::newList();
    Bytes raw;
    // A missing file is an empty configuration, so reconfigure then drops all networks. A file
    // that is not UTF-8 is a fault instead, and the stored networks stay as they were.
    if (!readFile(g_paths.conf, raw))
        return nets;
    const auto decoded = fromUtf8Strict(raw);
    if (!decoded)
        fault("UnicodeDecodeError", g_paths.conf + " is not UTF-8");
    // Lines end at \n, \r\n or \r.
    Text text;
    for (std::size_t k = 0; k < decoded->size(); ++k) {
        const char32_t c = (*decoded)[k];
        if (c == U'\r') {
            text += U'\n';
            if (k + 1 < decoded->size() && (*decoded)[k + 1] == U'\n')
                ++k;
        } else {
            text += c;
        }
    }
    // Holds the block being read and is None outside one. Settings outside a block, such as
    // ctrl_interface, are thus passed over, and a block counts only once its closing brace is
    // reached.
    Value cur;
    std::size_t start = 0;
    // `<=` lets a last line without a line end be handled too; there `end` is text.size(), and
    // start = end + 1 then ends the loop.
    while (start <= text.size()) {
        std::size_t end = text.find(U'\n', start);
        if (end == Text::npos)
            end = text.size();
        const Text line = strip(text.substr(start, end - start));
        start = end + 1;
        const std::size_t eq = line.find(U'=');
        if (line == ascii("network={")) {
            cur = Value::newObject();
            // The id is the number of blocks finished so far, so the first network gets 0.
            put(cur, "id", Value::integer(std::int64_t(nets.list->size())));
        } else if (line == ascii("}") && !cur.isNone()) {
            nets.list->push_back(cur);
            cur = Value();
        } else if (!cur.isNone() && eq != Text::npos) {
            // Splits at the first '=' only, so a passphrase such as "a=b" stays whole.
            const Text key = line.substr(0, eq), value = line.substr(eq + 1);
            if (key == ascii("ssid")) {
                // An unusable name leaves the network without ssid_hex: it is still listed, but
                // startJoin() passes over it.
                if (const auto ssid = parseString(value))
                    put(cur, "ssid_hex", Value::text(ascii(toHex(*ssid).c_str())));
            } else if (key == ascii("psk")) {
                if (startsWithQuote(value))
                    put(cur, "psk", Value::text(value.size() >= 2 ? value.substr(1, value.size() - 2) : Text()));
                else
                    put(cur, "psk", Value::text(value));
            } else if (key == ascii("key_mgmt")) {
                put(cur, "key_mgmt", Value::text(value));
            } else if (key == ascii("priority")) {
                const auto v = integerText(value);
                // Text that is no number counts as priority 0 here, while set_network answers FAIL
                // to it.
                put(cur, "priority", v ? *v : Value::integer(0));
            } else if (key == ascii("disabled")) {
                put(cur, "disabled", Value::boolean(value == ascii("1")));
            }
        }
    }
    return nets;
}

Text joinArgs(const std::vector<Text>& args, std::size_t from)
{
    Text out;
    for (std::size_t k = from; k < args.size(); ++k) {
        if (k > from)
            out += U' ';
        out += args[k];
    }
    return out;
}

bool isHexText(const Text& v)
{
    for (char32_t c : v) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

const Text kFail = ascii("FAIL\n");
const Text kOk = ascii("OK\n");

// Each value is checked before put(), so a FAIL leaves the network as it was. Success changes the
// network inside st; run() writes it to disk afterwards.
Text setNetwork(const Value& st, const std::vector<Text>& args)
{
    if (args.size() < 3)
        return kFail;
    const Value n = networkById(st, Value::text(args[0]));
    if (n.isNone())
        return kFail;
    const Text& field = args[1];
    // The shell may have split a value at its spaces. The parts are joined again with single
    // spaces, so "My and Net" passed as three arguments read as one quoted value.
    const Text value = joinArgs(args, 2);
    if (field == ascii("ssid")) {
        const auto raw = parseString(value);
        // Like the client: a quoted value with a control character is refused
        // (the hex form carries any byte).
        if (!raw || raw->size() < 1 || raw->size() > 32 || (startsWithQuote(value) && hasCtrl(*raw)))
            return kFail;
        // Kept as hex so that names with arbitrary bytes fit into the JSON state: "Guest" is
        // stored as 4775657374.
        put(n, "ssid_hex", Value::text(ascii(toHex(*raw).c_str())));
    } else if (field == ascii("psk")) {
        if (startsWithQuote(value)) {
            const std::size_t q = rfindQuote(value);
            if (q == 0)
                return kFail;
            // For "screening42" in quotes the closing quote is at q = 12, and the 11 characters
            // between are kept. The limits are 8 and 63, both included.
            const Text inner = value.substr(1, q - 1);
            if (inner.size() < 8 || inner.size() > 63 || hasCtrl(toBytes(inner)))
                return kFail;
            put(n, "psk", Value::text(inner));
        } else if (value.size() == 64 && isHexText(value)) {
            // A key of 64 hex digits is stored as typed, not derived from a passphrase, so a join
            // succeeds only if the scan entry's psk has the same text.
            put(n, "psk", Value::text(value));
        } else {
            return kFail;
        }
    } else if (field == ascii("key_mgmt")) {
        static const char* const allowed[] = {"NONE", "WPA-PSK", "WPA-EAP", "IEEE8021X", "SAE", "WPA-PSK-SHA256", "FT-PSK"};
        const std::vector<Text> tokens = splitWhite(value);
        if (tokens.empty())
            return kFail;
        // Several methods may be given, separated by white space, and each must be known: "WPA-PSK
        // SAE" passes, "WPA-PSK FOO" fails.
        for (const Text& t : tokens) {
            bool known = false;
            for (const char* a : allowed)
                known = known || t == ascii(a);
            if (!known)
                return kFail;
        }
        put(n, "key_mgmt", Value::text(value));
    } else if (field == ascii("priority")) {
        const auto v = integerText(value);
        if (!v)
            return kFail;
        put(n, "priority", *v);
    } else if (field == ascii("scan_ssid") || field == ascii("proto") || field == ascii("pairwise")
               || field == ascii("group") || field == ascii("bssid")) {
        // These fields are accepted with any value, even an empty one, and kept in the state
        // without a check.
        n.object->set(field, Value::text(value));
    } else {
        return kFail;
    }
    return kOk;
}

Text statusText(const Value& st)
{
    // Reading the status is what moves a join on, so a caller that polls sees the states one after
    // another without any clock being involved.
    const Current cur = currentState(st, true);
    const bool completed = equal(cur.state, Value::text("COMPLETED"));
    Text out;
    if (completed && !cur.network.isNone()) {
        // A forced join_seq can complete a network that is not in the scan table. An empty object
        // stands in for the entry then, and the defaults below supply address and frequency.
        Value e = inRange(st, cur.network);
        if (!truthy(e))
            e = Value::newObject();
        const Bytes raw = hexBytes(at(cur.network, "ssid_hex"));
        out += concat({ascii("bssid="), asText(get(e, "bssid", Value::text("02:1a:11:f0:00:99")), "bssid"),
                       ascii("\nfreq="), formatInteger(get(e, "freq", Value::integer(2412))),
                       ascii("\nssid="), encode(raw),
                       ascii("\nid="), str(at(cur.network, "id")),
                       ascii("\nmode=station\npairwise_cipher=CCMP\ngroup_cipher=CCMP\nkey_mgmt="),
                       ascii(equal(get(cur.network, "key_mgmt"), Value::text("NONE")) ? "NONE" : "WPA2-PSK"),
                       ascii("\n")});
    }
    out += concat({ascii("wpa_state="), asText(cur.state, "wpa_state"), ascii("\n")});
    if (completed)
        out += ascii("ip_address=192.168.1.23\n");
    out += concat({ascii("address="), ascii(kOwnAddress), ascii("\nuuid=5c6e2c1a-1b4e-5f33-9d0a-7e1f2a3b4c5d\n")});
    return out;
}

bool is(const Text& t, const char* a)
{
    return t == ascii(a);
}

// What a command prints: text, or any other value of the state taken as it
// stands (scan_raw, status_raw), which fails when printed.
Value command(const Value& st, const Text& cmd, const std::vector<Text>& args)
{
    // Nothing is searched for: scan_results prints the table in the state as it stands at that
    // moment.
    if (is(cmd, "scan"))
        return Value::text(kOk);
    if (is(cmd, "scan_result") || is(cmd, "scan_results")) {
        if (!get(st, "scan_raw").isNone())
            return at(st, "scan_raw");
        Text out = ascii("bssid / frequency / signal level / flags / ssid\n");
        for (const Value& e : items(at(st, "scan"))) {
            out += concat({str(at(e, "bssid")), ascii("\t"), str(get(e, "freq", Value::integer(2412))), ascii("\t"),
                           str(get(e, "level", Value::integer(-60))), ascii("\t"),
                           str(get(e, "flags", Value::text("[ESS]"))), ascii("\t"), encode(scanSsid(e)), ascii("\n")});
        }
        return Value::text(out);
    }
    if (is(cmd, "list_network") || is(cmd, "list_networks")) {
        Text out = ascii("network id / ssid / bssid / flags\n");
        // The list is built without advancing the join, so asking for it does not change what the
        // next status call reports. [DISABLED] takes precedence over [CURRENT].
        const Value j = get(st, "join");
        for (const Value& n : items(at(st, "networks"))) {
            const char* flags = "";
            if (truthy(get(n, "disabled")))
                flags = "[DISABLED]";
            else if (truthy(j) && str(at(j, "id")) == str(at(n, "id"))
                     && equal(currentState(st, false).state, Value::text("COMPLETED")))
                flags = "[CURRENT]";
            out += concat({str(at(n, "id")), ascii("\t"), encode(hexBytes(get(n, "ssid_hex", Value::text("")))),
                           ascii("\tany\t"), ascii(flags), ascii("\n")});
        }
        return Value::text(out);
    }
    if (is(cmd, "add_network")) {
        const Value networks = at(st, "networks");
        // The new id is one above the highest in use: 0 and 3 give 4, and gaps are not filled.
        // Starting from -1 gives 0 for an empty list, and the correction below does the same when
        // the ids present are all lower than -1.
        Value id = Value::integer(-1);
        bool first = true;
        for (const Value& n : items(networks)) {
            const Value v = at(n, "id");
            if (first || less(id, v))
                id = v;
            first = false;
        }
        if (!first && less(id, Value::integer(-1)))
            id = Value::integer(-1);
        id = addOne(id);
        if (!networks.isList())
            fault("AttributeError", std::string("'") + networks.typeName() + "' object has no attribute 'append'");
        Value n = Value::newObject();
        put(n, "id", id);
        // A new network starts disabled, so a startJoin() set off for another network does not
        // pick it up while it is still being filled in.
        put(n, "disabled", Value::boolean(true));
        networks.list->push_back(n);
        return Value::text(formatInteger(id) + ascii("\n"));
    }
    if (is(cmd, "set_network"))
        return Value::text(setNetwork(st, args));
    if (is(cmd, "enable_network") || is(cmd, "disable_network") || is(cmd, "select_network")
        || is(cmd, "remove_network")) {
        if (args.size() != 1)
            return Value::text(kFail);
        List targets;
        // "all" works for enabling and disabling only. For select_network and remove_network it is
        // looked up as an id and normally ends in FAIL.
        if (is(args[0], "all") && (is(cmd, "enable_network") || is(cmd, "disable_network"))) {
            targets = items(at(st, "networks"));
        } else {
            const Value n = networkById(st, Value::text(args[0]));
            if (n.isNone())
                return Value::text(kFail);
            targets.push_back(n);
        }
        if (is(cmd, "remove_network")) {
            const Value j = get(st, "join");
            List kept;
            for (const Value& n : items(at(st, "networks"))) {
                if (!n.sameAs(targets[0]))
                    kept.push_back(n);
            }
            put(st, "networks", Value::newList(std::move(kept)));
            // Removing the network that is being joined ends the join without choosing another;
            // status says INACTIVE until an enable, select or reconfigure starts a new one.
            if (truthy(j) && str(at(j, "id")) == str(at(targets[0], "id")))
                put(st, "join", Value());
            return Value::text(kOk);
        }
        for (const Value& n : targets)
            put(n, "disabled", Value::boolean(is(cmd, "disable_network")));
        // Everything but the selected network is disabled, so startJoin() has at most one
        // candidate and priorities no longer matter.
        if (is(cmd, "select_network")) {
            for (const Value& n : items(at(st, "networks")))
                put(n, "disabled", Value::boolean(!n.sameAs(targets[0])));
        }
        // Enabling or selecting begins the join again at its first state, even if one had
        // completed. Disabling leaves the present join alone.
        if (!is(cmd, "disable_network"))
            startJoin(st);
        return Value::text(kOk);
    }
    if (is(cmd, "save_config")) {
        makeDirs(dirName(g_paths.conf));
        const std::string tmp = g_paths.conf + ".tmp";
        const int fd = openForWriting(tmp, O_TRUNC);
        Bytes conf;
        // Rendering can end in a fault, for example on a psk that is not text. The descriptor is
        // closed and the fault passed on; the rename is not reached, so the old configuration file
        // stays.
        try {
            conf = toUtf8Strict(renderConf(st));
        } catch (...) {
            ::close(fd);
            throw;
        }
        writeAll(fd, conf, tmp);
        closeFile(fd, tmp);
        replaceFile(tmp, g_paths.conf);
        return Value::text(kOk);
    }
    if (is(cmd, "reconfigure")) {
        // The file replaces the networks in the state, so changes made since the last save_config
        // are lost.
        put(st, "networks", readConf());
        startJoin(st);
        return Value::text(kOk);
    }
    if (is(cmd, "status")) {
        if (!get(st, "status_raw").isNone())
            return at(st, "status_raw");
        return Value::text(statusText(st));
    }
    if (is(cmd, "signal_poll")) {
        const Current cur = currentState(st, false);
        // Peeks without advancing, and answers FAIL until the join has reached COMPLETED and its
        // network still exists.
        if (!equal(cur.state, Value::text("COMPLETED")) || cur.network.isNone())
            return Value::text(kFail);
        Value e = inRange(st, cur.network);
        if (!truthy(e))
            e = Value::newObject();
        return Value::text(concat({ascii("RSSI="), str(get(e, "level", Value::integer(-60))),
                                   ascii("\nLINKSPEED=72\nNOISE=9999\nFREQUENCY="),
                                   str(get(e, "freq", Value::integer(2412))), ascii("\n")}));
    }
    return Value::text("UNKNOWN COMMAND\n");
}

// The first rule that matches and has uses left is taken, so order in the list matters. A pattern
// needs to match only the leading arguments: ["set_network", "*", "psk"] fits any network's
// passphrase call, whatever value follows, and an empty pattern fits every command.
Value faultFor(const Value& st, const std::vector<Text>& args)
{
    for (const Value& rule : items(at(st, "faults"))) {
        const Value pattern = get(rule, "args", Value::newList());
        if (length(pattern) > args.size())
            continue;
        const List parts = items(pattern);
        bool match = true;
        for (std::size_t k = 0; k < parts.size() && match; ++k) {
            const Value& p = parts[k];
            match = equal(p, Value::text("*")) || equal(p, Value::text(args[k]));
        }
        if (!match)
            continue;
        const Value times = get(rule, "times");
        // Without times a rule never runs out. With times 2 it serves two calls, reaches 0 and is
        // then skipped, though it stays in the list. The count changes inside st, so it lasts only
        // once st is stored.
        if (!times.isNone()) {
            const Value zero = Value::integer(0);
            if (less(times, zero) || equal(times, zero))
                continue;
            put(rule, "times", subtractOne(times));
        }
        return rule;
    }
    return Value();
}

void sleepFor(const Value& v)
{
    double seconds;
    if (v.kind == Value::Float)
        seconds = v.f;
    else if (v.kind == Value::Int || v.kind == Value::Bool)
        seconds = double(v.kind == Value::Bool ? v.b : v.i);
    else if (v.kind == Value::BigInt)
        fault("OverflowError", "sleep length is too large");
    else
        fault("TypeError", std::string("'") + v.typeName() + "' object cannot be interpreted as an integer");
    // NaN has to be caught first, as both comparisons below are false for it and it would reach
    // the cast to time_t.
    if (std::isnan(seconds))
        fault("ValueError", "Invalid value NaN (not a number)");
    if (seconds < 0)
        fault("ValueError", "sleep length must be non-negative");
    if (seconds > 9.2e9)
        fault("OverflowError", "sleep length is too large");
    timespec left;
    left.tv_sec = time_t(seconds);
    // The fraction becomes nanoseconds: 1.5 gives 1 s and 500000000 ns. nanosleep() writes the
    // time remaining back into `left`, so after a signal the loop sleeps only the rest.
    left.tv_nsec = long((seconds - double(left.tv_sec)) * 1e9);
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

// Waits until a file exists, at most a minute.
void waitFor(const Bytes& path)
{
    // 6000 pauses of 10 ms make the minute. The file is looked for before the first pause, so one
    // that already exists costs no time, and running out of time is not reported.
    for (int i = 0; i < 6000 && ::access(path.c_str(), F_OK) != 0; ++i) {
        timespec pause{0, 10 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
}

// Unlike writeAll(), a failed write just ends the output: it raises no fault and does not change
// the exit status.
void writeOut(int fd, const Bytes& data)
{
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += std::size_t(n);
    }
}

// A reply that is not text, such as a number in scan_raw, becomes a fault here. The state has been
// stored by then, so the call's effects remain although it exits with 1.
void printReply(const Value& reply)
{
    writeOut(STDOUT_FILENO, toBytes(asText(reply, "write() argument")));
}

const char* const kUnreachable = "Failed to connect to non-global ctrl_ifname: ";

int run(int argc, char** argv)
{
    std::vector<Text> all;
    for (int k = 1; k < argc; ++k)
        all.push_back(fromBytes(argv[k]));

    // The folder has to exist before the lock file can be created in it, so this step runs without
    // the lock.
    makeDirs(dirName(g_paths.state));
    const int lock = openForWriting(g_paths.lock, O_APPEND);
    while (::flock(lock, LOCK_EX) != 0 && errno == EINTR) {
    }
    {
        List logged;
        for (const Text& a : all)
            logged.push_back(Value::text(a));
        // Logged under the lock, so lines of parallel calls stay whole, and before the interface
        // is checked, so calls that are turned away appear as well.
        const int log = openForWriting(g_paths.log, O_APPEND);
        writeAll(log, writeJson(Value::newList(std::move(logged))) + "\n", g_paths.log);
        closeFile(log, g_paths.log);
    }
    Value iface;
    std::vector<Text> args = all;
    // "-i wlan0 status" leaves just "status" in args, which is also the form that fault patterns
    // are matched against. The log keeps the full list.
    if (args.size() >= 2 && is(args[0], "-i")) {
        iface = Value::text(args[1]);
        args.erase(args.begin(), args.begin() + 2);
    }
    // Without -i the interface is None, which is not "wlan0" either, so such a call is reported as
    // unreachable, as is one without a command.
    if (!equal(iface, Value::text("wlan0")) || args.empty()) {
        writeOut(STDERR_FILENO, kUnreachable + stderrBytes(str(iface)) + "  error: No such file or directory\n");
        return 255;
    }
    const Value st = load();
    const Value rule = faultFor(st, args);
    if (!rule.isNone()) {
        // Saves the reduced times count before the lock is let go, so that a call made during the
        // sleep does not use the same turn again.
        store(st);
        if (truthy(get(rule, "sleep"))) {
            ::flock(lock, LOCK_UN);
            sleepFor(at(rule, "sleep"));
        }
        if (truthy(get(rule, "until"))) {
            ::flock(lock, LOCK_UN);
            waitFor(toBytes(asText(at(rule, "until"), "until")));
        }
        if (truthy(get(rule, "unreachable"))) {
            writeOut(STDERR_FILENO, std::string(kUnreachable) + "wlan0  error: No such file or directory\n");
            return 255;
        }
        // A rule with neither unreachable nor reply only delays the call; control goes on to the
        // ordinary command.
        if (has(rule, "reply")) {
            printReply(at(rule, "reply"));
            return 0;
        }
    }
    const Value reply = command(st, args[0], std::vector<Text>(args.begin() + 1, args.end()));
    // Stored after every command, even one that only reads, because status moves the join
    // position. Closing the descriptor then releases the lock before the reply is printed, so a
    // slow reader does not hold up other calls.
    store(st);
    ::close(lock);
    printReply(reply);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const char* root = std::getenv("PELORIN_ROOT");
    // An unset and an empty variable are treated alike, and fixed names under /tmp are used.
    if (root && *root) {
        g_paths.state = join(root, "standin/wpa_cli.json");
        g_paths.conf = join(root, "etc/wpa_supplicant.conf");
    } else {
        g_paths.state = "/tmp/wpa_cli-standin.json";
        g_paths.conf = "/tmp/wpa_supplicant-standin.conf";
    }
    // Cuts off the five characters of ".json", with which both names above end; a new state path
    // must keep that ending. "/tmp/wpa_cli-standin.json" gives "/tmp/wpa_cli-standin.log" and
    // ".lock".
    const std::string base = g_paths.state.substr(0, g_paths.state.size() - 5);
    g_paths.log = base + ".log";
    g_paths.lock = base + ".lock";
    try {
        return run(argc, argv);
    } catch (const TypeFault& f) {
        // Faults go to standard error with status 1, which sets them apart from the unreachable
        // case with 255. A plain FAIL reply goes to standard output with status 0.
        writeOut(STDERR_FILENO, "wpa_cli stand-in: " + f.kind + ": " + f.message + "\n");
        return 1;
    }
}
