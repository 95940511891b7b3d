#include "standin/wpacli/value.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace wpacli {

void fault(const char* kind, const std::string& message)
{
    throw TypeFault{kind, message};
}

// ---- construction ----------------------------------------------------------

Value Value::boolean(bool v)
{
    Value r;
    r.kind = Bool;
    r.b = v;
    return r;
}

Value Value::integer(std::int64_t v)
{
    Value r;
    r.kind = Int;
    r.i = v;
    return r;
}

namespace {

// "-000123" -> "-123"; "-0" -> "0"
std::string normalDigits(const std::string& digits)
{
    bool negative = !digits.empty() && digits[0] == '-';
    std::size_t start = negative ? 1 : 0;
    while (start + 1 < digits.size() && digits[start] == '0')
        ++start;
    std::string magnitude = digits.substr(start);
    if (magnitude == "0")
        negative = false;
    return negative ? "-" + magnitude : magnitude;
}

} // namespace

Value Value::bigInteger(std::string digits)
{
    digits = normalDigits(digits);
    std::int64_t v = 0;
    const char* end = digits.data() + digits.size();
    const auto r = std::from_chars(digits.data(), end, v);
    if (r.ec == std::errc() && r.ptr == end)
        return integer(v);
    Value out;
    out.kind = BigInt;
    out.big = std::move(digits);
    return out;
}

Value Value::number(double v)
{
    Value r;
    r.kind = Float;
    r.f = v;
    return r;
}

Value Value::text(Text v)
{
    Value r;
    r.kind = String;
    r.s = std::move(v);
    return r;
}

Value Value::text(const char* a)
{
    return text(ascii(a));
}

Value Value::newList(List items)
{
    Value r;
    r.kind = ListKind;
    r.list = std::make_shared<List>(std::move(items));
    return r;
}

Value Value::newObject()
{
    Value r;
    r.kind = ObjectKind;
    r.object = std::make_shared<Object>();
    return r;
}

bool Value::sameAs(const Value& o) const
{
    if (kind != o.kind)
        return false;
    if (kind == ListKind)
        return list == o.list;
    if (kind == ObjectKind)
        return object == o.object;
    return false;
}

const char* Value::typeName() const
{
    switch (kind) {
    case None: return "NoneType";
    case Bool: return "bool";
    case Int:
    case BigInt: return "int";
    case Float: return "float";
    case String: return "str";
    case ListKind: return "list";
    case ObjectKind: return "dict";
    }
    return "?";
}

Value* Object::find(const Text& key)
{
    for (auto& kv : items) {
        if (kv.first == key)
            return &kv.second;
    }
    return nullptr;
}

void Object::set(const Text& key, Value v)
{
    if (Value* old = find(key))
        *old = std::move(v);
    else
        items.emplace_back(key, std::move(v));
}

// ---- numbers ---------------------------------------------------------------

namespace {

std::string intDigits(std::int64_t v)
{
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// The digits of an integral double, exactly.
std::string integralDigits(double v)
{
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return normalDigits(buf);
}

// Integers as decimal texts (either may be beyond 64 bits): -1, 0, 1.
int compareDigits(const std::string& a, const std::string& b)
{
    const bool na = a[0] == '-', nb = b[0] == '-';
    if (na != nb)
        return na ? -1 : 1;
    const std::string ma = na ? a.substr(1) : a, mb = nb ? b.substr(1) : b;
    int c = ma.size() != mb.size() ? (ma.size() < mb.size() ? -1 : 1) : ma.compare(mb);
    c = c < 0 ? -1 : (c > 0 ? 1 : 0);
    return na ? -c : c;
}

std::string digitsOf(const Value& v)
{
    if (v.kind == Value::BigInt)
        return v.big;
    return intDigits(v.kind == Value::Bool ? std::int64_t(v.b) : v.i);
}

// An integer against a double: -1, 0, 1, or 2 when the double is NaN.
int compareIntFloat(const Value& intValue, double d)
{
    if (std::isnan(d))
        return 2;
    if (std::isinf(d))
        return d > 0 ? -1 : 1;
    const double whole = std::trunc(d);
    int c = compareDigits(digitsOf(intValue), integralDigits(whole));
    if (c != 0)
        return c;
    const double rest = d - whole;
    return rest > 0 ? -1 : (rest < 0 ? 1 : 0);
}

// -1, 0, 1 or 2 (unordered: a NaN).
int compareNumbers(const Value& a, const Value& b)
{
    const bool fa = a.kind == Value::Float, fb = b.kind == Value::Float;
    if (fa && fb) {
        if (std::isnan(a.f) || std::isnan(b.f))
            return 2;
        return a.f < b.f ? -1 : (a.f > b.f ? 1 : 0);
    }
    if (fb)
        return compareIntFloat(a, b.f);
    if (fa) {
        const int c = compareIntFloat(b, a.f);
        return c == 2 ? 2 : -c;
    }
    if (a.kind != Value::BigInt && b.kind != Value::BigInt) {
        const std::int64_t x = a.kind == Value::Bool ? a.b : a.i;
        const std::int64_t y = b.kind == Value::Bool ? b.b : b.i;
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return compareDigits(digitsOf(a), digitsOf(b));
}

// Magnitude digits plus or minus one.
std::string incrementMagnitude(std::string m)
{
    int k = int(m.size()) - 1;
    while (k >= 0 && m[std::size_t(k)] == '9')
        m[std::size_t(k--)] = '0';
    if (k < 0)
        return "1" + m;
    ++m[std::size_t(k)];
    return m;
}

std::string decrementMagnitude(std::string m)
{
    int k = int(m.size()) - 1;
    while (k >= 0 && m[std::size_t(k)] == '0')
        m[std::size_t(k--)] = '9';
    if (k >= 0)
        --m[std::size_t(k)];
    return normalDigits(m);
}

Value stepInteger(const Value& v, int step)
{
    if (v.kind != Value::BigInt) {
        const std::int64_t x = v.kind == Value::Bool ? v.b : v.i;
        std::int64_t r;
        if (!__builtin_add_overflow(x, std::int64_t(step), &r))
            return Value::integer(r);
    }
    const std::string d = digitsOf(v);
    const bool negative = d[0] == '-';
    const std::string m = negative ? d.substr(1) : d;
    if ((step > 0) != negative)
        return Value::bigInteger((negative ? "-" : "") + incrementMagnitude(m));
    if (m == "0")
        return Value::integer(-1);
    return Value::bigInteger((negative ? "-" : "") + decrementMagnitude(m));
}

std::string floatRepr(double v)
{
    if (std::isnan(v))
        return "nan";
    if (std::isinf(v))
        return v > 0 ? "inf" : "-inf";
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    const std::string sci(buf, r.ptr);   // [-]d[.ddd]e(+|-)xx
    std::size_t p = 0;
    std::string sign;
    if (sci[0] == '-') {
        sign = "-";
        p = 1;
    }
    const std::size_t e = sci.find('e');
    std::string digits;
    for (std::size_t k = p; k < e; ++k) {
        if (sci[k] != '.')
            digits += sci[k];
    }
    const int exponent = std::atoi(sci.c_str() + e + 1);
    const int point = exponent + 1;   // digits are 0.ddd * 10^point
    const int n = int(digits.size());
    if (point <= -4 || point > 16) {
        std::string out = sign + digits.substr(0, 1);
        if (n > 1)
            out += "." + digits.substr(1);
        char ex[16];
        std::snprintf(ex, sizeof ex, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        return out + ex;
    }
    if (point <= 0)
        return sign + "0." + std::string(std::size_t(-point), '0') + digits;
    if (point >= n)
        return sign + digits + std::string(std::size_t(point - n), '0') + ".0";
    return sign + digits.substr(0, std::size_t(point)) + "." + digits.substr(std::size_t(point));
}

std::string comparisonFault(const char* op, const Value& a, const Value& b)
{
    return std::string("'") + op + "' not supported between instances of '" + a.typeName() + "' and '"
        + b.typeName() + "'";
}

} // namespace

// ---- rules -----------------------------------------------------------------

bool truthy(const Value& v)
{
    switch (v.kind) {
    case Value::None: return false;
    case Value::Bool: return v.b;
    case Value::Int: return v.i != 0;
    case Value::BigInt: return true;
    case Value::Float: return v.f != 0;
    case Value::String: return !v.s.empty();
    case Value::ListKind: return !v.list->empty();
    case Value::ObjectKind: return !v.object->items.empty();
    }
    return false;
}

bool equal(const Value& a, const Value& b)
{
    if (a.isNumber() && b.isNumber())
        return compareNumbers(a, b) == 0;
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    case Value::None: return true;
    case Value::String: return a.s == b.s;
    case Value::ListKind:
        if (a.list == b.list)
            return true;
        if (a.list->size() != b.list->size())
            return false;
        for (std::size_t k = 0; k < a.list->size(); ++k) {
            if (!(*a.list)[k].sameAs((*b.list)[k]) && !equal((*a.list)[k], (*b.list)[k]))
                return false;
        }
        return true;
    case Value::ObjectKind:
        if (a.object == b.object)
            return true;
        if (a.object->items.size() != b.object->items.size())
            return false;
        for (const auto& kv : a.object->items) {
            const Value* other = b.object->find(kv.first);
            if (!other || (!kv.second.sameAs(*other) && !equal(kv.second, *other)))
                return false;
        }
        return true;
    default: return false;
    }
}

bool less(const Value& a, const Value& b)
{
    if (a.isNumber() && b.isNumber())
        return compareNumbers(a, b) == -1;
    if (a.kind == Value::String && b.kind == Value::String)
        return a.s < b.s;
    if (a.kind == Value::ListKind && b.kind == Value::ListKind) {
        const List& x = *a.list;
        const List& y = *b.list;
        for (std::size_t k = 0; k < x.size() && k < y.size(); ++k) {
            if (!x[k].sameAs(y[k]) && !equal(x[k], y[k]))
                return less(x[k], y[k]);
        }
        return x.size() < y.size();
    }
    fault("TypeError", comparisonFault("<", a, b));
}

Value get(const Value& obj, const char* key, const Value& fallback)
{
    if (obj.kind != Value::ObjectKind)
        fault("AttributeError", std::string("'") + obj.typeName() + "' object has no attribute 'get'");
    const Value* v = obj.object->find(ascii(key));
    return v ? *v : fallback;
}

Value at(const Value& obj, const char* key)
{
    if (obj.kind != Value::ObjectKind) {
        if (obj.kind == Value::ListKind || obj.kind == Value::String)
            fault("TypeError", std::string(obj.typeName()) + " indices must be integers");
        fault("TypeError", std::string("'") + obj.typeName() + "' object is not subscriptable");
    }
    const Value* v = obj.object->find(ascii(key));
    if (!v)
        fault("KeyError", std::string("'") + key + "'");
    return *v;
}

bool has(const Value& obj, const char* key)
{
    const Text k = ascii(key);
    switch (obj.kind) {
    case Value::ObjectKind: return obj.object->find(k) != nullptr;
    case Value::String: return obj.s.find(k) != Text::npos;
    case Value::ListKind:
        for (const Value& item : *obj.list) {
            if (item.kind == Value::String && item.s == k)
                return true;
        }
        return false;
    default: fault("TypeError", std::string("argument of type '") + obj.typeName() + "' is not iterable");
    }
}

void put(const Value& obj, const char* key, Value v)
{
    if (obj.kind != Value::ObjectKind)
        fault("TypeError", std::string("'") + obj.typeName() + "' object does not support item assignment");
    obj.object->set(ascii(key), std::move(v));
}

List items(const Value& v)
{
    List out;
    switch (v.kind) {
    case Value::ListKind: return *v.list;
    case Value::ObjectKind:
        for (const auto& kv : v.object->items)
            out.push_back(Value::text(kv.first));
        return out;
    case Value::String:
        for (char32_t c : v.s)
            out.push_back(Value::text(Text(1, c)));
        return out;
    default: fault("TypeError", std::string("'") + v.typeName() + "' object is not iterable");
    }
}

std::size_t length(const Value& v)
{
    switch (v.kind) {
    case Value::ListKind: return v.list->size();
    case Value::ObjectKind: return v.object->items.size();
    case Value::String: return v.s.size();
    default: fault("TypeError", std::string("object of type '") + v.typeName() + "' has no len()");
    }
}

Value index(const Value& seq, const Value& pos)
{
    if (seq.kind == Value::ObjectKind)
        fault("KeyError", std::string(pos.typeName()) + " key");
    if (seq.kind != Value::ListKind && seq.kind != Value::String)
        fault("TypeError", std::string("'") + seq.typeName() + "' object is not subscriptable");
    if (pos.kind == Value::BigInt)
        fault("IndexError", "cannot fit 'int' into an index-sized integer");
    if (pos.kind != Value::Int && pos.kind != Value::Bool)
        fault("TypeError", std::string(seq.typeName()) + " indices must be integers, not " + pos.typeName());
    const std::int64_t n = std::int64_t(length(seq));
    std::int64_t k = pos.kind == Value::Bool ? pos.b : pos.i;
    if (k < 0)
        k += n;
    if (k < 0 || k >= n)
        fault("IndexError", std::string(seq.typeName()) + " index out of range");
    if (seq.kind == Value::ListKind)
        return (*seq.list)[std::size_t(k)];
    return Value::text(Text(1, seq.s[std::size_t(k)]));
}

Value addOne(const Value& v)
{
    if (v.kind == Value::Float)
        return Value::number(v.f + 1);
    if (v.kind == Value::Int || v.kind == Value::Bool || v.kind == Value::BigInt)
        return stepInteger(v, 1);
    fault("TypeError", std::string("unsupported operand type(s) for +: '") + v.typeName() + "' and 'int'");
}

Value subtractOne(const Value& v)
{
    if (v.kind == Value::Float)
        return Value::number(v.f - 1);
    if (v.kind == Value::Int || v.kind == Value::Bool || v.kind == Value::BigInt)
        return stepInteger(v, -1);
    fault("TypeError", std::string("unsupported operand type(s) for -: '") + v.typeName() + "' and 'int'");
}

namespace {

void reprText(const Text& s, Text& out)
{
    const bool single = s.find(U'\'') == Text::npos || s.find(U'"') != Text::npos;
    const char32_t quote = single ? U'\'' : U'"';
    out += quote;
    for (char32_t c : s) {
        char buf[16];
        if (c == quote || c == U'\\') {
            out += U'\\';
            out += c;
        } else if (c == U'\t') {
            out += ascii("\\t");
        } else if (c == U'\n') {
            out += ascii("\\n");
        } else if (c == U'\r') {
            out += ascii("\\r");
        } else if (c < 0x20 || (c >= 0x7f && c <= 0xa0) || c == 0xad) {
            std::snprintf(buf, sizeof buf, "\\x%02x", unsigned(c));
            out += ascii(buf);
        } else if ((c >= 0xd800 && c <= 0xdfff) || c == 0x2028 || c == 0x2029) {
            std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(c));
            out += ascii(buf);
        } else {
            out += c;
        }
    }
    out += quote;
}

void reprInto(const Value& v, Text& out)
{
    switch (v.kind) {
    case Value::String: reprText(v.s, out); return;
    case Value::ListKind: {
        out += U'[';
        bool first = true;
        for (const Value& item : *v.list) {
            if (!first)
                out += ascii(", ");
            first = false;
            reprInto(item, out);
        }
        out += U']';
        return;
    }
    case Value::ObjectKind: {
        out += U'{';
        bool first = true;
        for (const auto& kv : v.object->items) {
            if (!first)
                out += ascii(", ");
            first = false;
            reprText(kv.first, out);
            out += ascii(": ");
            reprInto(kv.second, out);
        }
        out += U'}';
        return;
    }
    default: out += str(v); return;
    }
}

} // namespace

Text str(const Value& v)
{
    switch (v.kind) {
    case Value::None: return ascii("None");
    case Value::Bool: return ascii(v.b ? "True" : "False");
    case Value::Int: return ascii(intDigits(v.i).c_str());
    case Value::BigInt: return ascii(v.big.c_str());
    case Value::Float: return ascii(floatRepr(v.f).c_str());
    case Value::String: return v.s;
    default: return repr(v);
    }
}

Text repr(const Value& v)
{
    Text out;
    reprInto(v, out);
    return out;
}

Text formatInteger(const Value& v)
{
    switch (v.kind) {
    case Value::Bool:
    case Value::Int:
    case Value::BigInt: return ascii(digitsOf(v).c_str());
    case Value::Float:
        if (std::isnan(v.f))
            fault("ValueError", "cannot convert float NaN to integer");
        if (std::isinf(v.f))
            fault("OverflowError", "cannot convert float infinity to integer");
        return ascii(integralDigits(std::trunc(v.f)).c_str());
    default: fault("TypeError", std::string("%d format: a real number is required, not ") + v.typeName());
    }
}

Text asText(const Value& v, const char* what)
{
    if (v.kind != Value::String)
        fault("TypeError", std::string(what) + ": str expected, not " + v.typeName());
    return v.s;
}

// ---- texts and bytes -------------------------------------------------------

Text ascii(const char* s)
{
    Text out;
    for (; *s; ++s)
        out += char32_t(static_cast<unsigned char>(*s));
    return out;
}

namespace {

// Length of the well-formed UTF-8 sequence at p (its code point in cp), 0 if none.
std::size_t utf8Sequence(const unsigned char* p, std::size_t left, char32_t& cp)
{
    const unsigned char c = p[0];
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    std::size_t n;
    char32_t v;
    unsigned char lo = 0x80, hi = 0xbf;
    if (c >= 0xc2 && c <= 0xdf) {
        n = 2;
        v = c & 0x1f;
    } else if (c >= 0xe0 && c <= 0xef) {
        n = 3;
        v = c & 0x0f;
        if (c == 0xe0)
            lo = 0xa0;
        else if (c == 0xed)
            hi = 0x9f;
    } else if (c >= 0xf0 && c <= 0xf4) {
        n = 4;
        v = c & 0x07;
        if (c == 0xf0)
            lo = 0x90;
        else if (c == 0xf4)
            hi = 0x8f;
    } else {
        return 0;
    }
    if (left < n)
        return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const unsigned char b = p[k];
        if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xbf))
            return 0;
        v = (v << 6) | (b & 0x3f);
    }
    cp = v;
    return n;
}

void appendUtf8(char32_t c, Bytes& out)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xc0 | (c >> 6));
        out += char(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += char(0xe0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3f));
        out += char(0x80 | (c & 0x3f));
    } else {
        out += char(0xf0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3f));
        out += char(0x80 | ((c >> 6) & 0x3f));
        out += char(0x80 | (c & 0x3f));
    }
}

bool isSurrogate(char32_t c)
{
    return c >= 0xd800 && c <= 0xdfff;
}

} // namespace

Text fromBytes(const Bytes& b)
{
    Text out;
    const auto* p = reinterpret_cast<const unsigned char*>(b.data());
    std::size_t k = 0;
    while (k < b.size()) {
        char32_t cp;
        const std::size_t n = utf8Sequence(p + k, b.size() - k, cp);
        if (n == 0) {
            out += char32_t(0xdc00 + p[k]);
            ++k;
        } else {
            out += cp;
            k += n;
        }
    }
    return out;
}

std::optional<Text> fromUtf8Strict(const Bytes& b)
{
    Text out;
    const auto* p = reinterpret_cast<const unsigned char*>(b.data());
    std::size_t k = 0;
    while (k < b.size()) {
        char32_t cp;
        const std::size_t n = utf8Sequence(p + k, b.size() - k, cp);
        if (n == 0)
            return std::nullopt;
        out += cp;
        k += n;
    }
    return out;
}

Bytes toBytes(const Text& t)
{
    Bytes out;
    for (char32_t c : t) {
        if (c >= 0xdc80 && c <= 0xdcff)
            out += char(c - 0xdc00);
        else if (isSurrogate(c))
            fault("UnicodeEncodeError", "surrogates not allowed");
        else
            appendUtf8(c, out);
    }
    return out;
}

Bytes toUtf8Strict(const Text& t)
{
    Bytes out;
    for (char32_t c : t) {
        if (isSurrogate(c))
            fault("UnicodeEncodeError", "surrogates not allowed");
        appendUtf8(c, out);
    }
    return out;
}

Bytes stderrBytes(const Text& t)
{
    Bytes out;
    for (char32_t c : t) {
        if (isSurrogate(c)) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(c));
            out += buf;
        } else {
            appendUtf8(c, out);
        }
    }
    return out;
}

bool isSpace(char32_t c)
{
    return (c >= 0x09 && c <= 0x0d) || (c >= 0x1c && c <= 0x20) || c == 0x85 || c == 0xa0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f
        || c == 0x3000;
}

Text strip(const Text& t)
{
    std::size_t a = 0, b = t.size();
    while (a < b && isSpace(t[a]))
        ++a;
    while (b > a && isSpace(t[b - 1]))
        --b;
    return t.substr(a, b - a);
}

std::vector<Text> splitWhite(const Text& t)
{
    std::vector<Text> out;
    std::size_t k = 0;
    while (k < t.size()) {
        while (k < t.size() && isSpace(t[k]))
            ++k;
        std::size_t start = k;
        while (k < t.size() && !isSpace(t[k]))
            ++k;
        if (k > start)
            out.push_back(t.substr(start, k - start));
    }
    return out;
}

namespace {

int hexDigit(char32_t c)
{
    if (c >= '0' && c <= '9')
        return int(c - '0');
    if (c >= 'a' && c <= 'f')
        return int(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return int(c - 'A' + 10);
    return -1;
}

bool asciiSpace(char32_t c)
{
    return c == ' ' || (c >= 0x09 && c <= 0x0d);
}

} // namespace

std::optional<Bytes> fromHex(const Text& t)
{
    Bytes out;
    std::size_t k = 0;
    while (k < t.size()) {
        if (asciiSpace(t[k])) {
            while (k < t.size() && asciiSpace(t[k]))
                ++k;
            if (k >= t.size())
                break;
        }
        if (k + 1 >= t.size())
            return std::nullopt;
        const int top = hexDigit(t[k]), bottom = hexDigit(t[k + 1]);
        if (top < 0 || bottom < 0)
            return std::nullopt;
        out += char(top * 16 + bottom);
        k += 2;
    }
    return out;
}

Bytes toHex(const Bytes& b)
{
    static const char digits[] = "0123456789abcdef";
    Bytes out;
    for (unsigned char c : b) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// ---- JSON ------------------------------------------------------------------

namespace {

// Nesting beyond this is refused like any other bad data.
constexpr int kMaxDepth = 995;

struct Reader
{
    const Text& t;
    std::size_t p = 0;

    bool white(char32_t c) const { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    void skip()
    {
        while (p < t.size() && white(t[p]))
            ++p;
    }
    bool literal(const char* word)
    {
        const std::size_t n = std::strlen(word);
        if (t.size() - p < n)
            return false;
        for (std::size_t k = 0; k < n; ++k) {
            if (t[p + k] != char32_t(static_cast<unsigned char>(word[k])))
                return false;
        }
        p += n;
        return true;
    }
    bool hex4(std::size_t at, char32_t& out) const
    {
        if (at + 4 > t.size())
            return false;
        out = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const int d = hexDigit(t[at + k]);
            if (d < 0)
                return false;
            out = out * 16 + char32_t(d);
        }
        return true;
    }

    bool string(Text& out)
    {
        ++p;   // opening quote
        while (true) {
            if (p >= t.size())
                return false;
            const char32_t c = t[p];
            if (c == '"') {
                ++p;
                return true;
            }
            if (c < 0x20)
                return false;
            if (c != '\\') {
                out += c;
                ++p;
                continue;
            }
            if (p + 1 >= t.size())
                return false;
            const char32_t e = t[p + 1];
            p += 2;
            switch (e) {
            case '"': out += U'"'; break;
            case '\\': out += U'\\'; break;
            case '/': out += U'/'; break;
            case 'b': out += U'\b'; break;
            case 'f': out += U'\f'; break;
            case 'n': out += U'\n'; break;
            case 'r': out += U'\r'; break;
            case 't': out += U'\t'; break;
            case 'u': {
                char32_t u;
                if (!hex4(p, u))
                    return false;
                p += 4;
                if (u >= 0xd800 && u <= 0xdbff && p + 6 < t.size() && t[p] == '\\' && t[p + 1] == 'u') {
                    char32_t low;
                    if (!hex4(p + 2, low))
                        return false;
                    if (low >= 0xdc00 && low <= 0xdfff) {
                        u = 0x10000 + ((u - 0xd800) << 10) + (low - 0xdc00);
                        p += 6;
                    }
                }
                out += u;
                break;
            }
            default: return false;
            }
        }
    }

    bool digit(std::size_t at) const { return at < t.size() && t[at] >= '0' && t[at] <= '9'; }

    bool number(Value& out)
    {
        const std::size_t start = p;
        if (t[p] == '-')
            ++p;
        if (p >= t.size())
            return false;
        if (t[p] >= '1' && t[p] <= '9') {
            while (digit(p))
                ++p;
        } else if (t[p] == '0') {
            ++p;
        } else {
            return false;
        }
        bool isFloat = false;
        if (p + 1 < t.size() && t[p] == '.' && digit(p + 1)) {
            isFloat = true;
            p += 2;
            while (digit(p))
                ++p;
        }
        if (p + 1 < t.size() && (t[p] == 'e' || t[p] == 'E')) {
            const std::size_t e = p++;
            if (p + 1 < t.size() && (t[p] == '-' || t[p] == '+'))
                ++p;
            const std::size_t digits = p;
            while (digit(p))
                ++p;
            if (p > digits)
                isFloat = true;
            else
                p = e;
        }
        std::string s;
        for (std::size_t k = start; k < p; ++k)
            s += char(t[k]);
        out = isFloat ? Value::number(std::strtod(s.c_str(), nullptr)) : Value::bigInteger(s);
        return true;
    }

    bool value(Value& out, int depth)
    {
        if (p >= t.size())
            return false;
        const char32_t c = t[p];
        switch (c) {
        case '"': {
            Text s;
            if (!string(s))
                return false;
            out = Value::text(std::move(s));
            return true;
        }
        case '{': return object(out, depth + 1);
        case '[': return array(out, depth + 1);
        case 'n':
            if (!literal("null"))
                return false;
            out = Value();
            return true;
        case 't':
            if (!literal("true"))
                return false;
            out = Value::boolean(true);
            return true;
        case 'f':
            if (!literal("false"))
                return false;
            out = Value::boolean(false);
            return true;
        case 'N':
            if (!literal("NaN"))
                return false;
            out = Value::number(std::numeric_limits<double>::quiet_NaN());
            return true;
        case 'I':
            if (!literal("Infinity"))
                return false;
            out = Value::number(std::numeric_limits<double>::infinity());
            return true;
        case '-':
            if (literal("-Infinity")) {
                out = Value::number(-std::numeric_limits<double>::infinity());
                return true;
            }
            return number(out);
        default: return number(out);
        }
    }

    // The items of an object or array up to its closing character, with
    // commas between them.
    template <typename Item>
    bool items(char32_t close, int depth, Item item)
    {
        if (depth > kMaxDepth)
            return false;
        ++p;
        skip();
        if (p < t.size() && t[p] == close) {
            ++p;
            return true;
        }
        while (true) {
            if (!item())
                return false;
            skip();
            if (p < t.size() && t[p] == close) {
                ++p;
                return true;
            }
            if (p >= t.size() || t[p] != ',')
                return false;
            ++p;
            skip();
        }
    }

    bool object(Value& out, int depth)
    {
        out = Value::newObject();
        return items(U'}', depth, [&] {
            if (p >= t.size() || t[p] != '"')
                return false;
            Text key;
            if (!string(key))
                return false;
            skip();
            if (p >= t.size() || t[p] != ':')
                return false;
            ++p;
            skip();
            Value v;
            if (!value(v, depth))
                return false;
            out.object->set(key, std::move(v));
            return true;
        });
    }

    bool array(Value& out, int depth)
    {
        out = Value::newList();
        return items(U']', depth, [&] {
            Value v;
            if (!value(v, depth))
                return false;
            out.list->push_back(std::move(v));
            return true;
        });
    }
};

void writeString(const Text& s, std::string& out)
{
    out += '"';
    for (char32_t c : s) {
        char buf[16];
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (c >= 0x20 && c < 0x7f) {
                out += char(c);
            } else if (c >= 0x10000) {
                const char32_t v = c - 0x10000;
                std::snprintf(buf, sizeof buf, "\\u%04x\\u%04x", unsigned(0xd800 + (v >> 10)),
                              unsigned(0xdc00 + (v & 0x3ff)));
                out += buf;
            } else {
                std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(c));
                out += buf;
            }
        }
    }
    out += '"';
}

void writeValue(const Value& v, std::string& out)
{
    switch (v.kind) {
    case Value::None: out += "null"; return;
    case Value::Bool: out += v.b ? "true" : "false"; return;
    case Value::Int:
    case Value::BigInt: out += digitsOf(v); return;
    case Value::Float:
        if (std::isnan(v.f))
            out += "NaN";
        else if (std::isinf(v.f))
            out += v.f > 0 ? "Infinity" : "-Infinity";
        else
            out += floatRepr(v.f);
        return;
    case Value::String: writeString(v.s, out); return;
    case Value::ListKind: {
        out += '[';
        bool first = true;
        for (const Value& item : *v.list) {
            if (!first)
                out += ',';
            first = false;
            writeValue(item, out);
        }
        out += ']';
        return;
    }
    case Value::ObjectKind: {
        out += '{';
        bool first = true;
        for (const auto& kv : v.object->items) {
            if (!first)
                out += ',';
            first = false;
            writeString(kv.first, out);
            out += ':';
            writeValue(kv.second, out);
        }
        out += '}';
        return;
    }
    }
}

} // namespace

std::optional<Value> parseJson(const Text& text)
{
    const Text t = strip(text);
    Reader r{t};
    Value v;
    if (!r.value(v, 0) || r.p != t.size())
        return std::nullopt;
    return v;
}

std::string writeJson(const Value& v)
{
    std::string out;
    writeValue(v, out);
    return out;
}

} // namespace wpacli
