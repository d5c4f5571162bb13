// The real module's message block as the host receives it: its size, names
// and formats, and every message issued by code rendering under its own
// name and code.
#include "unit_support.h"

using namespace unit;

namespace {

// The block as programs know it, written out here by hand rather than taken
// from the module's catalogue: a name or code that changes there, or a
// message that is moved, dropped or put anywhere but at the end, fails here.
struct NamedCode {
    // Zero or negative; the row at index i must hold code -i, which BlockAsDefined checks.
    int code;
    const char *name;
};

// clang-format off
const NamedCode known_messages[] = {
    {   0, "VYR_M_NCDF_BADVARID"},
    {  -1, "VYR_M_NCDF_BADATTRID"},
    {  -2, "VYR_M_NCDF_BADCDFID"},
    {  -3, "VYR_M_NCDF_TOOMUCH"},
    {  -4, "VYR_M_NCDF_READ_TOOMUCH"},
    {  -5, "VYR_M_NCDF_WRITE_TOOMUCH"},
    {  -6, "VYR_M_NCDF_CONTROL_ABORT_DEFAULT"},
    {  -7, "VYR_M_NCDF_CONTROL_ABORT_BADID"},
    {  -8, "VYR_M_NCDF_CONTROL_ENDEF_BADID"},
    {  -9, "VYR_M_NCDF_CONTROL_ENDEF_NFILE"},
    { -10, "VYR_M_NCDF_CONTROL_ENDEF_PERM"},
    { -11, "VYR_M_NCDF_CONTROL_ENDEF_DEFAULT"},
    { -12, "VYR_M_NCDF_CONTROL_ENDEF_NOTINDEFINE"},
    { -13, "VYR_M_NCDF_CONTROL_REDEF_BADID"},
    { -14, "VYR_M_NCDF_CONTROL_REDEF_PERM"},
    { -15, "VYR_M_NCDF_CONTROL_REDEF_NFILE"},
    { -16, "VYR_M_NCDF_CONTROL_REDEF_DEFAULT"},
    { -17, "VYR_M_NCDF_CONTROL_SYNC_BADID"},
    { -18, "VYR_M_NCDF_CONTROL_SYNC_INDEFINE"},
    { -19, "VYR_M_NCDF_CONTROL_SYNC_DEFAULT"},
    { -20, "VYR_M_NCDF_CONTROL_FILL_INVAL"},
    { -21, "VYR_M_NCDF_CONTROL_FILL_INDEFINE"},
    { -22, "VYR_M_NCDF_CONTROL_FILL_PERM"},
    { -23, "VYR_M_NCDF_CONTROL_FILL_DEFAULT"},
    { -24, "VYR_M_NCDF_CREATE_NFILE"},
    { -25, "VYR_M_NCDF_CREATE_DEFAULT"},
    { -26, "VYR_M_NCDF_DIMINQ_BADDIM"},
    { -27, "VYR_M_NCDF_DIMINQ_BADID"},
    { -28, "VYR_M_NCDF_DIMINQ_DEFAULT"},
    { -29, "VYR_M_NCDF_DIMRE_DEFAULT"},
    { -30, "VYR_M_NCDF_DIMRE_NOTINDEFINE"},
    { -31, "VYR_M_NCDF_DIMRE_MAXNAME"},
    { -32, "VYR_M_NCDF_DIMRE_NAMEINUSE"},
    { -33, "VYR_M_NCDF_DIMRE_PERM"},
    { -34, "VYR_M_NCDF_DIMRE_BADID"},
    { -35, "VYR_M_NCDF_DIMRE_BADDIM"},
    { -36, "VYR_M_NCDF_OPFAILED"},
    { -37, "VYR_M_NCDF_OPFAILEDID"},
    { -38, "VYR_M_NCDF_PUTGET_BADID"},
    { -39, "VYR_M_NCDF_PUTGET_DEFAULT"},
    { -40, "VYR_M_NCDF_PUTGET_INDEFINE"},
    { -41, "VYR_M_NCDF_PUTGET_INVAL"},
    { -42, "VYR_M_NCDF_PUTGET_GLOBAL"},
    { -43, "VYR_M_NCDF_PUTGET_NOTVAR"},
    { -44, "VYR_M_NCDF_PUTGET_PERM"},
    { -45, "VYR_M_NCDF_VARINQ_BADID"},
    { -46, "VYR_M_NCDF_VARINQ_GLOBAL"},
    { -47, "VYR_M_NCDF_VARINQ_NOTVAR"},
    { -48, "VYR_M_NCDF_VARINQ_DEFAULT"},
    { -49, "VYR_M_NCDF_ATTPUT_NOTUSABLE"},
    { -50, "VYR_M_NCDF_ATTR_DEFAULT"},
    { -51, "VYR_M_NCDF_ATTR_BADTYPE"},
    { -52, "VYR_M_NCDF_ATTR_MAXNAME"},
    { -53, "VYR_M_NCDF_ATTR_MAXATTS"},
    { -54, "VYR_M_NCDF_ATTR_NOTINDEFINE"},
    { -55, "VYR_M_NCDF_ATTR_GLOBAL"},
    { -56, "VYR_M_NCDF_ATTR_PERM"},
    { -57, "VYR_M_NCDF_ATTR_INVAL"},
    { -58, "VYR_M_NCDF_ATTR_NAMEINUSE"},
    { -59, "VYR_M_NCDF_ATTR_NOTATT"},
    { -60, "VYR_M_NCDF_ATTR_BADID"},
    { -61, "VYR_M_NCDF_DIMID_DEFAULT"},
    { -62, "VYR_M_NCDF_DIMID_BADDIM"},
    { -63, "VYR_M_NCDF_DIMID_BADID"},
    { -64, "VYR_M_NCDF_DIMDEF_DEFAULT"},
    { -65, "VYR_M_NCDF_DIMDEF_UNLIMIT"},
    { -66, "VYR_M_NCDF_DIMDEF_NAMEINUSE"},
    { -67, "VYR_M_NCDF_DIMDEF_MAXDIMS"},
    { -68, "VYR_M_NCDF_DIMDEF_BADID"},
    { -69, "VYR_M_NCDF_DIMDEF_INVAL"},
    { -70, "VYR_M_NCDF_VARDEF_DEFAULT"},
    { -71, "VYR_M_NCDF_VARDEF_NAMEINUSE"},
    { -72, "VYR_M_NCDF_VARDEF_MAXVARS"},
    { -73, "VYR_M_NCDF_VARDEF_INVAL"},
    { -74, "VYR_M_NCDF_VARDEF_BADID"},
    { -75, "VYR_M_NCDF_VARDEF_BADDIM"},
    { -76, "VYR_M_NCDF_VARDEF_NOTINDEFINE"},
    { -77, "VYR_M_NCDF_VARDEF_MAXNAME"},
    { -78, "VYR_M_NCDF_VARID_NOTVAR"},
    { -79, "VYR_M_NCDF_VARID_DEFAULT"},
    { -80, "VYR_M_NCDF_VARRE_DEFAULT"},
    { -81, "VYR_M_NCDF_VARRE_MAXNAME"},
    { -82, "VYR_M_NCDF_VARRE_NOTINDEFINE"},
    { -83, "VYR_M_NCDF_VARRE_PERM"},
    { -84, "VYR_M_NCDF_VARRE_NAMEINUSE"},
    { -85, "VYR_M_NCDF_VARRE_NOTVAR"},
    { -86, "VYR_M_NCDF_VARRE_BADID"},
    { -87, "VYR_M_NCDF_VARRE_GLOBAL"},
    { -88, "VYR_M_NCDF_GDIMID_DEFAULT"},
    { -89, "VYR_M_NCDF_GVARID_DEFAULT"},
    { -90, "VYR_M_NCDF_GVARID_NOTVAR"},
    { -91, "VYR_M_NCDF_GVARID_BADID"},
    { -92, "VYR_M_NCDF_OPEN_DEFAULT"},
    { -93, "VYR_M_NCDF_OPEN_NFILE"},
    { -94, "VYR_M_NCDF_MUST_SPECIFY_VARID_OR_GLOBAL"},
    { -95, "VYR_M_NCDF_NONEG_COUNT"},
    { -96, "VYR_M_NCDF_NONEG_OFFSET"},
    { -97, "VYR_M_NCDF_NONEG_STRIDE"},
    { -98, "VYR_M_NCDF_INSUFFICIENT_COUNT"},
    { -99, "VYR_M_NCDF_INSUFFICIENT_OFFSET"},
    {-100, "VYR_M_NCDF_INSUFFICIENT_STRIDE"},
    {-101, "VYR_M_NCDF_TOOMANY_TYPES"},
    {-102, "VYR_M_NCDF_BAD_NUM_OF_ARGS"},
    {-103, "VYR_M_NCDF_NO_DIM_SPECIFIED"},
    {-104, "VYR_M_NCDF_DIM_SPECIFIED_NO_SIZE"},
    {-105, "VYR_M_NCDF_ONLY_ONE_CONTROL"},
    {-106, "VYR_M_NCDF_DIM_MISMATCH"},
    {-107, "VYR_M_NCDF_SYSERR"},
    {-108, "VYR_M_NCDF_HELD_FOR_WRITING"},
    {-109, "VYR_M_NCDF_GROUPINQ_DEFAULT"},
    {-110, "VYR_M_NCDF_GROUPDEF_NAMEINUSE"},
    {-111, "VYR_M_NCDF_GROUPDEF_NOTNC4"},
    {-112, "VYR_M_NCDF_GROUPDEF_DEFAULT"},
    {-113, "VYR_M_NCDF_GROUPPARENT_ROOT"},
    {-114, "VYR_M_NCDF_NCIDINQ_NOTFOUND"},
    {-115, "VYR_M_NCDF_GROUPRENAME_ROOT"},
    {-116, "VYR_M_NCDF_GROUPRENAME_NAMEINUSE"},
    {-117, "VYR_M_NCDF_GROUPRENAME_DEFAULT"},
    {-118, "VYR_M_NCDF_STORAGE_NOTNC4"},
    {-119, "VYR_M_NCDF_STORAGE_BADKEY"},
    {-120, "VYR_M_NCDF_STORAGE_NOFILTER"},
    {-121, "VYR_M_NCDF_STORAGE_FAILED"},
    {-122, "VYR_M_NCDF_STORAGE_NOTAPPLIED"},
    {-123, "VYR_M_NCDF_STORAGEINQ_FAILED"},
    {-124, "VYR_M_NCDF_BADFORMAT"},
    {-125, "VYR_M_NCDF_BADTYPENAME"},
    {-126, "VYR_M_NCDF_VAR_BEYOND_INT64"},
    {-127, "VYR_M_NCDF_ATT_BEYOND_INT64"},
    {-128, "VYR_M_NCDF_ATTGET_NOTTEXT"},
    {-129, "VYR_M_NCDF_DECODE_ATTTYPE"},
    {-130, "VYR_M_NCDF_DECODE_ATTIGNORED"},
    {-131, "VYR_M_NCDF_ENCODE_RANGE"},
    {-132, "VYR_M_NCDF_ENCODE_MISSING"},
    {-133, "VYR_M_NCDF_ENCODE_NOFILL"},
    {-134, "VYR_M_NCDF_MISSING_NODECODE"},
    {-135, "VYR_M_NCDF_NAME_TOOLONG"},
    {-136, "VYR_M_NCDF_POSITION_NOT_INTEGER"},
    {-137, "VYR_M_NCDF_POSITION_BEYOND_INT64"},
    {-138, "VYR_M_NCDF_PAST_END"},
    {-139, "VYR_M_NCDF_TIME_NOTSINCE"},
    {-140, "VYR_M_NCDF_TIME_BADUNIT"},
    {-141, "VYR_M_NCDF_TIME_NOFIXEDLENGTH"},
    {-142, "VYR_M_NCDF_TIME_BADCALENDAR"},
    {-143, "VYR_M_NCDF_TIME_BADDATETEXT"},
    {-144, "VYR_M_NCDF_TIME_NOTINCALENDAR"},
    {-145, "VYR_M_NCDF_TIME_NOTFINITE"},
    {-146, "VYR_M_NCDF_TIME_BEYOND"},
    {-147, "VYR_M_NCDF_TIME_DATEBEYOND"},
    {-148, "VYR_M_NCDF_TIME_NOUNITS"},
    {-149, "VYR_M_NCDF_TIME_NOTNUMBERS"},
    {-150, "VYR_M_NCDF_TIME_NOFIELD"},
    {-151, "VYR_M_NCDF_TIME_FIELDSHAPE"},
    {-152, "VYR_M_NCDF_TIME_NOTDATES"},
    {-153, "VYR_M_NCDF_LIBRARY_REASON"},
    {-154, "VYR_M_NCDF_VAR_NOTFOUND_CLOSE"},
    {-155, "VYR_M_NCDF_COUNT_KEPT"},
    {-156, "VYR_M_NCDF_CACHE_BADKEY"},
    {-157, "VYR_M_NCDF_CACHE_FAILED"},
    {-158, "VYR_M_NCDF_FILL_NOT_HELD"},
    {-159, "VYR_M_NCDF_AGG_WRITE"},
    {-160, "VYR_M_NCDF_AGG_NODIM"},
    {-161, "VYR_M_NCDF_AGG_NORECDIM"},
    {-162, "VYR_M_NCDF_AGG_NOVAR"},
    {-163, "VYR_M_NCDF_AGG_VARDIFFERS"},
    {-164, "VYR_M_NCDF_AGG_PACKING"},
    {-165, "VYR_M_NCDF_AGG_UNITS"},
    {-166, "VYR_M_NCDF_VARFILL_FAILED"},
    {-167, "VYR_M_NCDF_VARFILLDEF_DEFINE"},
    {-168, "VYR_M_NCDF_VARFILLDEF_FAILED"},
    {-169, "VYR_M_NCDF_VARFILLDEF_BADVALUE"},
    {-170, "VYR_M_NCDF_USERTYPE_UNSUPPORTED"},
    {-171, "VYR_M_NCDF_TYPEINQ_FAILED"},
    {-172, "VYR_M_NCDF_TYPEDEF_FAILED"},
    {-173, "VYR_M_NCDF_TYPEDEF_BADKEY"},
    {-174, "VYR_M_NCDF_USERDATA_BADVALUE"},
    {-175, "VYR_M_NCDF_MEMORY_BADBYTES"},
    {-176, "VYR_M_NCDF_MEMORY_OPEN"},
    {-177, "VYR_M_NCDF_MEMORY_CREATE"},
    {-178, "VYR_M_NCDF_MEMORY_CLOSE"},
    {-179, "VYR_M_NCDF_MEMORY_WRITE"},
    {-180, "VYR_M_NCDF_CLOSE_NOTMEMORY"},
    {-181, "VYR_M_NCDF_OPEN_CRASHED"},
};
// clang-format on

constexpr size_t n_known = sizeof known_messages / sizeof known_messages[0];

// Captures the message block at the moment the module defines it, then keeps the host's handle to
// it. One test compares the captured text with the list above, the other issues each code through
// the handle and compares the resulting error with the captured format.
class ModuleMessages : public Probe {
protected:
    std::string block_name;
    // Parallel lists in definition order: names[i] and formats[i] belong to code -i. They are
    // copies, so the tests do not depend on the definition array after the hook returns.
    std::vector<std::string> names, formats;
    VYR_MSG_BLOCK block = nullptr;

    // The order matters: the hook has to be in place before entry() runs, because the block is
    // defined during that call, and the handle can be looked up only once it has been defined. A
    // fatal failure here makes gtest skip the test body, so the tests can use block without
    // checking it for null.
    void SetUp() override {
        Probe::SetUp();
        vyr::rt::LoadHooks hooks;
        hooks.on_define = [this](const char *name, int n, const VYR_MSG_DEF *defs) {
            block_name = name;
            // The definitions arrive as an array with its length in n; the order is kept, since
            // position is what ties a message to its code.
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
    // The on_define hook captures this fixture, so it must not stay installed once the test is
    // over.
    void TearDown() override { vyr::rt::set_load_hooks({}); }
};

TEST_F(ModuleMessages, BlockAsDefined) {
    EXPECT_EQ(block_name, "VYR_MBLK_NCDF");
    // Fatal, because the loop below indexes names up to n_known. A message appended to the
    // module's block fails here until it gets a row in the list.
    ASSERT_EQ(names.size(), n_known);
    for (size_t i = 0; i < n_known; i++) {
        // Guards the hand-written list itself: a skipped or repeated code, say -40 following -38,
        // would otherwise shift each later comparison. The second check then ties the module's
        // name at that position to the code.
        EXPECT_EQ(known_messages[i].code, -int(i)) << "the known list is in code order";
        EXPECT_EQ(names[i], known_messages[i].name) << known_messages[i].code;
    }

    // These counts back up the checks made per format: the newline test inside the loop runs only
    // for formats that contain one, so without the total a lost line feed would go unnoticed.
    int with_newline = 0, with_routine = 0;
    for (size_t i = 0; i < formats.size(); i++) {
        const std::string &f = formats[i];
        if (f.find('\n') != std::string::npos) {
            with_newline++;
            // Only index 5, code -5 (VYR_M_NCDF_WRITE_TOOMUCH), may hold a line feed, and find
            // returning the last position proves that there is just one and that nothing follows
            // it.
            EXPECT_EQ(i, 5u) << f;
            EXPECT_EQ(f.find('\n'), f.size() - 1) << "the line feed is trailing";
        }
        // rfind with position 0 can match only at the start, so this asks whether the format
        // begins with %N, and the bool adds 0 or 1 to the count.
        with_routine += f.rfind("%N", 0) == 0;
        // Indices 95 to 105, both included, are the eleven texts without the routine prefix; 94
        // and 106 already have it again. A message added at the end must therefore start with %N.
        EXPECT_EQ(f.rfind("%N", 0) == 0, i < 95 || i > 105) << i;
    }
    EXPECT_EQ(with_newline, 1);
    EXPECT_EQ(with_routine, int(formats.size()) - 11); // all but the eleven host-style texts
    // Three separate codes, -2, -27 and -38, share this one wording, so a program can tell them
    // apart by name or code but not by text.
    for (size_t code : {2, 27, 38}) EXPECT_EQ(formats[code], "%N%d is not a valid cdfid.") << code;
    EXPECT_EQ(formats[36], "%NOperation Failed.");
    EXPECT_EQ(formats[105], "Only one control may be selected per call.");
}

// Fills a format the way the host must: "%N" the routine and ": ", each %d
// with 7 and each %s with "abc", trailing line feeds dropped.
std::string expected_text(std::string f) {
    // Built by a simple scan of its own rather than by the host's formatter, so that the two can
    // disagree. For example "%N%d is not a valid cdfid." becomes "TEST_PRO: 7 is not a valid
    // cdfid."
    std::string out;
    for (size_t i = 0; i < f.size(); i++) {
        // A percent sign that is the last character has no letter after it and is copied as it
        // stands.
        if (f[i] == '%' && i + 1 < f.size()) {
            // The increment consumes the letter, so it is not copied a second time. A letter other
            // than N, d or s is kept together with its percent sign, which makes an unexpected
            // conversion show up in the compared text.
            char c = f[++i];
            out += c == 'N' ? "TEST_PRO: " : c == 'd' ? "7" : c == 's' ? "abc" : std::string("%") + c;
        } else {
            out += f[i];
        }
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    // By now trailing line feeds are gone, which matters for code -5; a line feed inside the text
    // would stay.
    return out;
}

// The arguments a format takes, in order: "sd" for a string then a number.
std::string signature(const std::string &f) {
    // "%N%d is not a valid cdfid." gives "d": %N is passed over because it takes no argument from
    // the caller.
    std::string sig;
    // Written as i + 1 < size rather than i < size - 1, because the size is unsigned and an empty
    // format would wrap around to a huge bound. Stepping onto the letter while appending it keeps
    // it from being looked at again.
    for (size_t i = 0; i + 1 < f.size(); i++)
        if (f[i] == '%' && (f[i + 1] == 'd' || f[i + 1] == 's')) sig += f[++i];
    // Empty when the format takes no arguments, which issue() accepts as a case of its own.
    return sig;
}

// Issues one message with arguments that fit its signature. The argument list of a call is fixed
// when compiled, hence one branch for each shape: "sdd" passes s, 7, 7. The values must stay 7 and
// "abc", since expected_text() fills in the same ones. A format with a new combination lands in
// the last branch and fails the test until a branch is added for it.
void issue(VYR_MSG_BLOCK b, int code, const std::string &sig) {
    const char *s = "abc";
    if (sig == "") VYR_MessageFromBlock(b, code, VYR_MSG_ERROR);
    else if (sig == "d") VYR_MessageFromBlock(b, code, VYR_MSG_ERROR, 7);
    else if (sig == "s") VYR_MessageFromBlock(b, code, VYR_MSG_ERROR, s);
    else if (sig == "dd") VYR_MessageFromBlock(b, code, VYR_MSG_ERROR, 7, 7);
    else if (sig == "ddd") VYR_MessageFromBlock(b, code, VYR_MSG_ERROR, 7, 7, 7);
    else if (sig == "sd") VYR_MessageFromBlock(b, code, VYR_MSG_ERROR, s, 7);
    else if (sig == "sdd") VYR_MessageFromBlock(b, code, VYR_MSG_ERROR, s, 7, 7);
    else if (sig == "ss") VYR_MessageFromBlock(b, code, VYR_MSG_ERROR, s, s);
    else if (sig == "ssd") VYR_MessageFromBlock(b, code, VYR_MSG_ERROR, s, s, 7);
    else if (sig == "sss") VYR_MessageFromBlock(b, code, VYR_MSG_ERROR, s, s, s);
    else if (sig == "ssss") VYR_MessageFromBlock(b, code, VYR_MSG_ERROR, s, s, s, s);
    else ADD_FAILURE() << "no test call for a format taking " << sig;
}

// Covers the whole block, so a new message is exercised as soon as it has its row in
// known_messages.
TEST_F(ModuleMessages, EveryCodeRendersUnderItsName) {
    // Fatal, since formats is indexed up to n_known below and was filled in step with names.
    ASSERT_EQ(names.size(), n_known);
    for (int i = 0; i < int(n_known); i++) {
        const std::string &f = formats[size_t(i)];
        // The message is issued inside run(), which supplies the routine that %N names; error_of()
        // hands back the resulting error for comparison. For i = 2 the signature is "d", so code
        // -2 is issued with 7.
        vyr::rt::Error e = error_of([&] { run([&](int, VYR_VPTR *, VYR_KW_ARGS *) { issue(block, -i, signature(f)); }); });
        EXPECT_EQ(e.name, known_messages[i].name) << i;
        // The error must carry the block's own code, negative or zero, and not the position in the
        // list.
        EXPECT_EQ(e.code, -i);
        EXPECT_EQ(e.text, expected_text(f)) << i;
    }
}

} // namespace
