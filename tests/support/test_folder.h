// A folder of its own for each test (ctest runs the cases side by side), made empty.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace tabrix {

// $TMPDIR/tabrix-<kind>-<process>-<test name>, removed and made again, empty.
inline std::filesystem::path FreshTestFolder(const std::string& kind) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("tabrix-" + kind + "-" + std::to_string(getpid()) + "-" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace tabrix
