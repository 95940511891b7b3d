#pragma once

// The values of the stand-in wpa_cli's state file and their loose rules:
// JSON values whose objects keep their key order, texts held as code points
// (bytes that are not UTF-8 carried as U+DC80..U+DCFF), lists and objects
// shared by reference. Operations follow the rules the stand-in has always
// had (1 == 1.0 == true, texts compare with texts, a list item is taken from
// the end with a negative index, ...); where a value has a type an operation
// cannot take, a TypeFault is thrown and the call ends with status 1.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wpacli {

using Text = std::u32string;
using Bytes = std::string;

// A value of a type the operation cannot take, a missing key, a bad index.
struct TypeFault
{
    std::string kind;     // "TypeError", "KeyError", ...
    std::string message;
};
[[noreturn]] void fault(const char* kind, const std::string& message);

struct Value;
using List = std::vector<Value>;
struct Object;

struct Value
{
    enum Kind { None, Bool, Int, BigInt, Float, String, ListKind, ObjectKind };

    Kind kind = None;
    bool b = false;
    std::int64_t i = 0;
    double f = 0;
    std::string big;   // decimal digits of an integer beyond 64 bits, with its sign
    Text s;
    std::shared_ptr<List> list;
    std::shared_ptr<Object> object;

    Value() = default;
    static Value boolean(bool v);
    static Value integer(std::int64_t v);
    static Value bigInteger(std::string digits);
    static Value number(double v);
    static Value text(Text v);
    static Value text(const char* ascii);
    static Value newList(List items = {});
    static Value newObject();

    bool isNone() const { return kind == None; }
    bool isText() const { return kind == String; }
    bool isObject() const { return kind == ObjectKind; }
    bool isList() const { return kind == ListKind; }
    bool isNumber() const { return kind == Bool || kind == Int || kind == BigInt || kind == Float; }
    // The same list or object (not merely equal ones).
    bool sameAs(const Value& o) const;
    const char* typeName() const;
};

struct Object
{
    std::vector<std::pair<Text, Value>> items;

    Value* find(const Text& key);
    // A new key goes to the end; an existing one keeps its place.
    void set(const Text& key, Value v);
};

// Truth: none, false, 0, 0.0, "" and empty lists and objects are false.
bool truthy(const Value& v);
bool equal(const Value& a, const Value& b);
bool less(const Value& a, const Value& b);   // TypeFault when a and b do not compare

// obj.get(key, fallback); TypeFault unless obj is an object.
Value get(const Value& obj, const char* key, const Value& fallback = Value());
// obj[key]: KeyFault when missing, TypeFault unless an object.
Value at(const Value& obj, const char* key);
bool has(const Value& obj, const char* key);   // key in obj (texts, lists, objects)
void put(const Value& obj, const char* key, Value v);
// Items of a list, keys of an object, characters of a text.
List items(const Value& v);
std::size_t length(const Value& v);
// seq[pos] with pos an integer (negative counts from the end).
Value index(const Value& seq, const Value& pos);
Value addOne(const Value& v);
Value subtractOne(const Value& v);

Text str(const Value& v);                      // the value as text ("None", "True", "1.5", ...)
Text repr(const Value& v);
Text formatInteger(const Value& v);            // "%d": numbers only, cut toward zero
Text asText(const Value& v, const char* what); // a text value's text, TypeFault otherwise

// Texts and bytes.
Text ascii(const char* s);
Text fromBytes(const Bytes& b);                // UTF-8; other bytes become U+DC80..U+DCFF
std::optional<Text> fromUtf8Strict(const Bytes& b);
Bytes toBytes(const Text& t);                  // inverse of fromBytes; TypeFault on other surrogates
Bytes toUtf8Strict(const Text& t);             // TypeFault on any surrogate
Bytes stderrBytes(const Text& t);              // surrogates written as \udcXX
bool isSpace(char32_t c);
Text strip(const Text& t);
std::vector<Text> splitWhite(const Text& t);
std::optional<Bytes> fromHex(const Text& t);   // pairs of hex digits, blanks between pairs
Bytes toHex(const Bytes& b);

// JSON: the whole text one value (blanks around it allowed); nothing when it is not.
std::optional<Value> parseJson(const Text& text);
// Compact, every character beyond ASCII escaped.
std::string writeJson(const Value& v);

} // namespace wpacli
