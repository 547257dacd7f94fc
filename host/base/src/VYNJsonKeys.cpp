/*
 * Finds keys that occur more than once in the same JSON object, with the line of the repeat and of
 * the first occurrence. The iterator counts line feeds as the parser consumes the text, and the
 * SAX handler reads that same counter when a key is reported. A stack with one frame per open
 * object or array keeps the keys seen so far and the path to the container.
 */
#include "VYNJsonKeys.h"

#include <iterator>
#include <nlohmann/json.hpp>
#include <unordered_map>

namespace {

// A character iterator that counts the line feeds it has passed: the parser reads one
// character at a time, so when it reports a key, the count is the key's line.
class LineCountingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  LineCountingIterator(const char* at, std::size_t* lines) : _at(at), _lines(lines) {}
  reference operator*() const { return *_at; }
  LineCountingIterator& operator++() {
    if (*_at == '\n') ++*_lines;
    ++_at;
    return *this;
  }
  LineCountingIterator operator++(int) {
    LineCountingIterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const LineCountingIterator& other) const { return _at == other._at; }
  bool operator!=(const LineCountingIterator& other) const { return _at != other._at; }

 private:
  const char* _at;
  // Shared by copies of the iterator, so the count goes on whichever copy the parser advances.
  std::size_t* _lines;
};

class RepeatedKeys : public nlohmann::json_sax<nlohmann::json> {
 public:
  explicit RepeatedKeys(const std::size_t& lines) : _lines(lines) {}

  bool null() override { return value(); }
  bool boolean(bool) override { return value(); }
  bool number_integer(number_integer_t) override { return value(); }
  bool number_unsigned(number_unsigned_t) override { return value(); }
  bool number_float(number_float_t, const string_t&) override { return value(); }
  bool string(string_t&) override { return value(); }
  bool binary(binary_t&) override { return value(); }
  bool start_object(std::size_t) override { return open(false); }
  bool start_array(std::size_t) override { return open(true); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }
  bool key(string_t& name) override {
    Frame& object = _frames.back();
    const std::size_t line = _lines + 1;
    const auto [first, fresh] = object.keys.try_emplace(name, line);
    if (!fresh) found.push_back({object.place, name, line, first->second});
    object.key = name;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

  std::vector<VYNRepeatedJsonKey> found;

 private:
  struct Frame {
    bool array = false;
    std::size_t index = 0;
    std::string place;
    std::string key;  // the member being read, in an object
    std::unordered_map<std::string, std::size_t> keys;
  };

  // The place of the value that starts now.
  std::string nextPlace() {
    // For {"a":[7,{"b":1}]} the places are "(root)", "a" and "a[1]": the 7 moved the index on
    // through value(), and a nested container moves it on here.
    if (_frames.empty()) return "(root)";
    Frame& parent = _frames.back();
    if (parent.array) return parent.place + "[" + std::to_string(parent.index++) + "]";
    return parent.place == "(root)" ? parent.key : parent.place + "." + parent.key;
  }
  bool value() {
    if (!_frames.empty() && _frames.back().array) ++_frames.back().index;
    return true;
  }
  bool open(bool array) {
    Frame frame;
    frame.array = array;
    frame.place = nextPlace();
    _frames.push_back(std::move(frame));
    return true;
  }
  bool close() {
    _frames.pop_back();
    return true;
  }

  const std::size_t& _lines;
  std::vector<Frame> _frames;
};

}  // namespace

std::vector<VYNRepeatedJsonKey> VYNRepeatedJsonKeys(std::string_view text) {
  std::size_t lines = 0;
  RepeatedKeys keys(lines);
  // The last argument lets text follow the first JSON value. The result is ignored, so repeats
  // found before a syntax error are still returned.
  nlohmann::json::sax_parse(LineCountingIterator(text.data(), &lines), LineCountingIterator(text.data() + text.size(), &lines),
                            &keys, nlohmann::json::input_format_t::json, false);
  return std::move(keys.found);
}
