#pragma once
// The other user of a shared team folder: a child process of its own uid
// (when the test may give it one) that swaps the user's listed folder for
// a link to the user's private folder when told to.
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

namespace test_support {

constexpr uid_t kOtherUser = 65533; // the other user of the team folder

// The other user: a child process of its own uid (when the test may give it
// one), waiting to do `mv team/sub team/sub.old; ln -s ../victim/docs
// team/sub` in `team` (or the same to another sub-folder or link target)
// until told to.
class OtherUser {
public:
    // `target` is what the link put at `sub` points at.
    explicit OtherUser(const std::string& team, const std::string& sub = "sub",
                       const std::string& target = "../victim/docs")
        : OtherUser([folder = team + "/" + sub, target] {
              return rename(folder.c_str(), (folder + ".old").c_str()) == 0 &&
                     symlink(target.c_str(), folder.c_str()) == 0;
          }) {}
    // The other user, waiting to do `act` (true when done) until told to.
    explicit OtherUser(const std::function<bool()>& act) {
        int go[2];
        int done[2];
        EXPECT_EQ(pipe(go), 0);
        EXPECT_EQ(pipe(done), 0);
        m_child = StartAsUser(kOtherUser, kOtherUser, {}, [&] {
            close(go[1]);
            close(done[0]);
            char byte = 0;
            if (read(go[0], &byte, 1) != 1) {
                return 3;
            }
            const bool swapped = act();
            byte = swapped ? 'y' : 'n';
            return write(done[1], &byte, 1) == 1 && swapped ? 0 : 4;
        });
        close(go[0]);
        close(done[1]);
        m_go = go[1];
        m_done = done[0];
    }
    ~OtherUser() {
        close(m_go);
        close(m_done);
        m_child.WaitOrKill(std::chrono::seconds(10));
    }
    OtherUser(const OtherUser&) = delete;
    OtherUser& operator=(const OtherUser&) = delete;

    // Lets the other user swap the folder (or do its act), and waits until it has.
    void Swap() {
        ASSERT_FALSE(m_swapped);
        m_swapped = true;
        char byte = 'g';
        ASSERT_EQ(write(m_go, &byte, 1), 1);
        ASSERT_EQ(read(m_done, &byte, 1), 1);
        ASSERT_EQ(byte, 'y') << "the other user could not swap the folder";
    }

private:
    ChildGuard m_child;
    int m_go = -1;
    int m_done = -1;
    bool m_swapped = false;
};

} // namespace test_support
