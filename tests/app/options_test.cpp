/*
 * Feeds argument lists to ParseOptions and checks what comes back: a filled AppOptions on success,
 * or false with a message on failure. One test covers flags that are accepted, the other a table
 * of refused ones. The parser takes a plain list of strings, so no window or game is started.
 */
#include "app/options.h"

#include <gtest/gtest.h>

using portivo::AppOptions;
using portivo::ParseOptions;

namespace {

TEST(Options, ReadsEveryFlagOfABatchRun) {
    AppOptions o;
    std::string error;
    ASSERT_TRUE(ParseOptions({"--headless", "--frames", "120", "--seed", "42", "--data-dir", "/tmp/x", "--autoplay",
                              "--sim-seconds", "600", "--report", "r.json", "--assets-dir", "/tmp/a"},
                             o, error))
        << error;
    EXPECT_EQ(o.window.mode, engine::WindowMode::Headless);
    EXPECT_EQ(o.frames, 120);
    // value() throws when no seed was stored, so a lost flag fails the test instead of comparing a
    // default.
    EXPECT_EQ(o.seed.value(), 42u);
    EXPECT_EQ(o.dataDir, "/tmp/x");
    EXPECT_TRUE(o.autoplay);
    EXPECT_DOUBLE_EQ(o.simSeconds, 600.0);
    EXPECT_EQ(o.report, "r.json");
    EXPECT_EQ(o.assetsDir, "/tmp/a");

    const struct {
        const char* name;
        int page;
    } pages[] = {{"game", 1}, {"complete", 2}, {"gameover", 3}, {"menu", 4}, {"store", 5}};
    for (const auto& p : pages) {
        // A fresh object for each name keeps the page of an earlier turn from passing for this
        // one.
        AppOptions shown;
        ASSERT_TRUE(ParseOptions({"--show-page", p.name}, shown, error)) << error;
        EXPECT_EQ(shown.showPage, p.page) << p.name;
    }
}

TEST(Options, WrongFlagsGiveAOneLineMessageNamingThem) {
    struct Case {
        std::vector<std::string> args;
        std::string mentions;
    } cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"--frames"}, "--frames"},
        {{"--frames", "ten"}, "ten"},
        {{"--frames", "-3"}, "--frames"},
        {{"--seed", "99999999999"}, "--seed"},
        {{"--sim-seconds", "soon"}, "--sim-seconds"},
        {{"--data-dir", ""}, "--data-dir"},
        {{"--assets-dir", ""}, "--assets-dir"},
        {{"--assets-dir"}, "--assets-dir"},
        {{"--headless", "--screenshot", "a.png"}, "--screenshot"},
        {{"--show-page", "shop"}, "shop"},
        {{"--show-page"}, "--show-page"},
    };
    // The message must contain the flag or the bad value, as the table says: "--frames ten" has to
    // mention "ten". The seed 99999999999 is refused for its size, being above the 32-bit limit of
    // 4294967295.
    for (const auto& c : cases) {
        AppOptions o;
        std::string error;
        EXPECT_FALSE(ParseOptions(c.args, o, error)) << c.args[0];
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

}  // namespace
