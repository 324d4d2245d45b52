// The single-threaded COM apartment that the runner's UI thread lives in (file dialogs and shell
// calls need one).
#pragma once

namespace molv::os {

// Enters the apartment for its lifetime. It leaves only an apartment that it entered: when the thread
// already is in another kind of apartment, nothing is balanced.
class ComApartment {
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    bool entered() const { return entered_; }

private:
    bool entered_ = false;
};

} // namespace molv::os
