// A reader of the JSON that sway's IPC answers with: enough to walk its trees of outputs,
// workspaces and windows. Throws std::runtime_error on text that is not JSON.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

class Json {
  public:
    enum class Kind { Null, Boolean, Number, String, Array, Object };

    static Json parse(std::string_view text);

    Kind kind() const { return kind_; }
    bool isNull() const { return kind_ == Kind::Null; }
    bool boolean() const { return boolean_; }
    double number() const { return number_; }
    int integer() const { return static_cast<int>(number_); }
    const std::string& string() const { return string_; }
    const std::vector<Json>& array() const { return array_; }
    // The member `key` of an object; a null value when there is none.
    const Json& operator[](const std::string& key) const;
    bool has(const std::string& key) const { return object_.count(key) != 0; }

  private:
    friend class JsonParser;
    Kind kind_ = Kind::Null;
    bool boolean_ = false;
    double number_ = 0;
    std::string string_;
    std::vector<Json> array_;
    std::map<std::string, Json> object_;
};

}  // namespace e2e
