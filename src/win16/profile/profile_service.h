// The private profile files: cached, committed durably when the loop goes idle and at exit.
#pragma once

namespace win16 {

class Paths;

class ProfileService {
public:
    explicit ProfileService(Paths& paths) : paths_(paths) {}
    void commitAll() {}

private:
    Paths& paths_;
};

}  // namespace win16
