// Form-input validation: an input is a value with a pure flag (pure until a change produced it) and
// a validator; a form's status follows from its inputs.
#pragma once
#include <optional>
#include <utility>

namespace molv {

// Derived supplies: static std::optional<Error> validator(const T& value).
template <typename Derived, typename T, typename Error>
class FormInput {
public:
    static Derived pure(T value = T{}) { return make(std::move(value), true); }
    static Derived dirty(T value) { return make(std::move(value), false); }

    const T& value() const { return value_; }
    bool isPure() const { return pure_; }
    std::optional<Error> error() const { return Derived::validator(value_); }
    bool isValid() const { return !error().has_value(); }
    bool isNotValid() const { return !isValid(); }

    bool operator==(const FormInput& other) const { return value_ == other.value_ && pure_ == other.pure_; }

private:
    static Derived make(T value, bool pure) {
        Derived d;
        static_cast<FormInput&>(d).value_ = std::move(value);
        static_cast<FormInput&>(d).pure_ = pure;
        return d;
    }
    T value_{};
    bool pure_ = true;
};

enum class FormStatus { pure, valid, invalid, submissionInProgress, submissionSuccess, submissionFailure };

// Valid, submitting, succeeded and failed count as validated.
constexpr bool isValidated(FormStatus s) {
    return s != FormStatus::pure && s != FormStatus::invalid;
}

// Pure when every input is pure, else invalid when any input is not valid, else valid.
template <typename... Inputs>
FormStatus validateForm(const Inputs&... inputs) {
    if ((inputs.isPure() && ...)) return FormStatus::pure;
    if ((inputs.isNotValid() || ...)) return FormStatus::invalid;
    return FormStatus::valid;
}

} // namespace molv
