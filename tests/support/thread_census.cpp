// Counts the threads each test starts, and fails the test program when a
// test that starts one is missing from the thread sanitizer's list: the
// include filter of the test preset "tsan" in CMakePresets.json. That build
// runs only the listed tests, so a thread no listed test starts would go
// unchecked for races.
//
// Built into the unit tests of an unsanitized POSIX build only: the
// sanitizers hook pthread_create themselves.
#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

std::atomic<unsigned> g_threads_started{0};

}  // namespace

// Stands before the C library's pthread_create, which std::thread calls.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                              void* (*body)(void*), void* argument) {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto create = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    g_threads_started.fetch_add(1);
    return create(thread, attributes, body, argument);
}

namespace lumo::test {
namespace {

// The regular expression that names the tests the thread sanitizer runs.
std::string threadSanitizerList() {
    std::ifstream presets(LUMO_PRESETS);
    const nlohmann::json root = nlohmann::json::parse(presets, nullptr, false);
    if (root.is_discarded())
        return {};
    for (const auto& preset : root.value("testPresets", nlohmann::json::array())) {
        if (preset.value("name", "") == "tsan") {
            return preset.value("/filter/include/name"_json_pointer, "");
        }
    }
    return {};
}

class ThreadCensus : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { m_before = g_threads_started.load(); }

    void OnTestEnd(const ::testing::TestInfo& test) override {
        if (g_threads_started.load() == m_before)
            return;
        const std::string name = std::string("unit.") + test.test_suite_name() + "." + test.name();
        if (m_listed.empty() || !std::regex_search(name, std::regex(m_listed))) {
            m_unlisted.push_back(name);
        }
    }

    void OnTestProgramEnd(const ::testing::UnitTest&) override {
        if (m_unlisted.empty())
            return;
        for (const std::string& name : m_unlisted) {
            std::fprintf(stderr,
                         "%s starts a thread but is not in the include filter of the test preset "
                         "tsan (CMakePresets.json): the thread sanitizer never runs it\n",
                         name.c_str());
        }
        std::fflush(stderr);
        std::_Exit(1);
    }

private:
    const std::string m_listed = threadSanitizerList();
    unsigned m_before = 0;
    std::vector<std::string> m_unlisted;
};

const bool g_registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ThreadCensus);
    return true;
}();

}  // namespace
}  // namespace lumo::test
