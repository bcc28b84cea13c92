// File access checked as the unprivileged user "nobody", so that a refusal by the system is a
// real one though the tests run as root. POSIX only: one Windows process cannot act as another
// user, so the cases needing one are left out of the Windows build (POSIX_CASES); there the
// helpers only fail the case that reaches them.
#pragma once
#include <gtest/gtest.h>

#include <string>

#ifdef _WIN32
namespace testutil {

struct ScopedUnprivileged {
    ScopedUnprivileged() { ADD_FAILURE() << "no other user to act as on Windows"; }
};
inline bool GiveToNobody(const std::string&) { return false; }

}  // namespace testutil
#else
#include <grp.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace testutil {

// The user and group "nobody", which owns nothing the tests make.
constexpr uid_t kNobody = 65534;

// For the life of the object file access is checked as "nobody" (effective ids and groups),
// so a file it may not read or a directory it may not write is a real refusal by the system,
// though the tests run as root. The process keeps root as its real id and gets it back.
class ScopedUnprivileged {
public:
    ScopedUnprivileged() : groups_(static_cast<std::size_t>(std::max(0, ::getgroups(0, nullptr)))) {
        groups_.resize(static_cast<std::size_t>(
            std::max(0, ::getgroups(static_cast<int>(groups_.size()), groups_.data()))));
        const gid_t nobody = kNobody;
        EXPECT_EQ(::setgroups(1, &nobody), 0);
        EXPECT_EQ(::setegid(kNobody), 0);
        EXPECT_EQ(::seteuid(kNobody), 0);
    }
    ~ScopedUnprivileged() {
        EXPECT_EQ(::seteuid(0), 0);
        EXPECT_EQ(::setegid(0), 0);
        EXPECT_EQ(::setgroups(groups_.size(), groups_.data()), 0);
    }
    ScopedUnprivileged(const ScopedUnprivileged&) = delete;
    ScopedUnprivileged& operator=(const ScopedUnprivileged&) = delete;

private:
    std::vector<gid_t> groups_;
};

// Makes "nobody" the owner of the file or directory; false when that fails.
inline bool GiveToNobody(const std::string& path) { return ::chown(path.c_str(), kNobody, kNobody) == 0; }

}  // namespace testutil
#endif
