/*
 * Reads the text twice: first as a stream of events that only DepthCount sees, then, if that pass
 * got through, into a real value. Both bad syntax and excess depth end the first pass early, and
 * the tooDeep flag tells them apart for the error text.
 */
#include "platform/bounded_json.h"

namespace {

// Counts the nesting and stops the parser at the first level too deep; keeps nothing else.
class DepthCount : public nlohmann::json_sax<nlohmann::json> {
public:
    bool tooDeep = false;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return enter(); }
    bool end_object() override { return leave(); }
    bool start_array(std::size_t) override { return enter(); }
    bool end_array() override { return leave(); }
    bool key(string_t&) override { return true; }
    // tooDeep stays false here, which is how parse() knows to report a syntax error.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    // Returning false makes the parser stop: 32 nested arrays pass, the 33rd sets tooDeep.
    bool enter() {
        if (++_depth <= BoundedJson::MaxDepth) return true;
        tooDeep = true;
        return false;
    }
    // Closing a level gives it back, so siblings do not add up: [[],[]] reaches depth 2, not 3.
    bool leave() {
        --_depth;
        return true;
    }
    int _depth = 0;
};

}  // namespace

nlohmann::json BoundedJson::parse(std::string_view text, std::string* error) {
    DepthCount depth;
    if (!nlohmann::json::sax_parse(text, &depth, nlohmann::json::input_format_t::json)) {
        if (error)
            *error = depth.tooDeep ? "nested deeper than " + std::to_string(MaxDepth) + " levels"
                                   : "not JSON";
        return nlohmann::json(nlohmann::json::value_t::discarded);
    }
    // The false turns exceptions off, so a failure here would also come back as a discarded value.
    return nlohmann::json::parse(text, nullptr, false);
}
