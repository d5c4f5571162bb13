// The real module's message block as the host receives it: its size, names
// and formats, and every message issued by code rendering under its own
// name and code.
#include "unit_support.h"

using namespace unit;

namespace {

class ModuleMessages : public Probe {
protected:
    std::string block_name;
    std::vector<std::string> names, formats;
    VYR_MSG_BLOCK block = nullptr;

    void SetUp() override {
        Probe::SetUp();
        vyr::rt::LoadHooks hooks;
        hooks.on_define = [this](const char *name, int n, const VYR_MSG_DEF *defs) {
            block_name = name;
            for (int i = 0; i < n; i++) {
                names.emplace_back(defs[i].name);
                formats.emplace_back(defs[i].format);
            }
        };
        vyr::rt::set_load_hooks(std::move(hooks));
        auto entry = module_entry();
        ASSERT_TRUE(entry);
        ASSERT_EQ(entry(), 1);
        block = vyr::rt::message_block("VYR_MBLK_NCDF");
        ASSERT_NE(block, nullptr);
    }
    void TearDown() override { vyr::rt::set_load_hooks({}); }
};

TEST_F(ModuleMessages, BlockAsDefined) {
    EXPECT_EQ(block_name, "VYR_MBLK_NCDF");
    ASSERT_EQ(names.size(), 107u);
    EXPECT_EQ(names.front(), "VYR_M_NCDF_BADVARID");
    EXPECT_EQ(names.back(), "VYR_M_NCDF_DIM_MISMATCH");

    int with_newline = 0, with_routine = 0;
    for (size_t i = 0; i < formats.size(); i++) {
        const std::string &f = formats[i];
        if (f.find('\n') != std::string::npos) {
            with_newline++;
            EXPECT_EQ(i, 5u) << f;
            EXPECT_EQ(f.find('\n'), f.size() - 1) << "the line feed is trailing";
        }
        with_routine += f.rfind("%N", 0) == 0;
        EXPECT_EQ(f.rfind("%N", 0) == 0, i < 95 || i > 105) << i;
    }
    EXPECT_EQ(with_newline, 1);
    EXPECT_EQ(with_routine, 96);
    for (size_t code : {2, 27, 38}) EXPECT_EQ(formats[code], "%N%d is not a valid cdfid.") << code;
    EXPECT_EQ(formats[36], "%NOperation Failed.");
    EXPECT_EQ(formats[105], "Only one control may be selected per call.");
}

// Fills a format the way the host must: "%N" the routine and ": ", each %d
// with 7 and each %s with "abc", trailing line feeds dropped.
std::string expected_text(std::string f) {
    std::string out;
    for (size_t i = 0; i < f.size(); i++) {
        if (f[i] == '%' && i + 1 < f.size()) {
            char c = f[++i];
            out += c == 'N' ? "TEST_PRO: " : c == 'd' ? "7" : c == 's' ? "abc" : std::string("%") + c;
        } else {
            out += f[i];
        }
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// The arguments a format takes, in order: "sd" for a string then a number.
std::string signature(const std::string &f) {
    std::string sig;
    for (size_t i = 0; i + 1 < f.size(); i++)
        if (f[i] == '%' && (f[i + 1] == 'd' || f[i + 1] == 's')) sig += f[++i];
    return sig;
}

void issue(VYR_MSG_BLOCK b, int code, const std::string &sig) {
    const char *s = "abc";
    if (sig == "") VYR_MessageFromBlock(b, code, VYR_MSG_ERROR);
    else if (sig == "d") VYR_MessageFromBlock(b, code, VYR_MSG_ERROR, 7);
    else if (sig == "s") VYR_MessageFromBlock(b, code, VYR_MSG_ERROR, s);
    else if (sig == "dd") VYR_MessageFromBlock(b, code, VYR_MSG_ERROR, 7, 7);
    else if (sig == "ddd") VYR_MessageFromBlock(b, code, VYR_MSG_ERROR, 7, 7, 7);
    else if (sig == "sd") VYR_MessageFromBlock(b, code, VYR_MSG_ERROR, s, 7);
    else if (sig == "ss") VYR_MessageFromBlock(b, code, VYR_MSG_ERROR, s, s);
    else ADD_FAILURE() << "no test call for a format taking " << sig;
}

TEST_F(ModuleMessages, EveryCodeRendersUnderItsName) {
    ASSERT_EQ(names.size(), 107u);
    for (int i = 0; i < 107; i++) {
        const std::string &f = formats[size_t(i)];
        vyr::rt::Error e = error_of([&] { run([&](int, VYR_VPTR *, VYR_KW_ARGS *) { issue(block, -i, signature(f)); }); });
        EXPECT_EQ(e.name, names[size_t(i)]) << i;
        EXPECT_EQ(e.code, -i);
        EXPECT_EQ(e.text, expected_text(f)) << i;
    }
}

} // namespace
