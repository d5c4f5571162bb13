// Internal to the host: the interpreter as a whole, for main.cpp and the
// tests. It runs programs and interactive entries, loads modules, and reports
// errors as the user sees them.
//
//     vyr::interp::Interpreter in;
//     in.set_args({"a", "b"});
//     int status = in.run_program(text, "prog.vyr");   // 0, 1, or EXIT's status
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vyr::interp {

class Interpreter {
public:
    Interpreter();
    ~Interpreter();
    Interpreter(const Interpreter &) = delete;
    Interpreter &operator=(const Interpreter &) = delete;

    void set_args(std::vector<std::string> args);

    // Parses all of source, then runs it. A syntax error is reported before
    // anything runs. Returns the exit status: 0 at the end, 1 after an
    // uncaught error (reported on standard error), 130 after an interrupt
    // (reported too; interrupted() tells it from EXIT, 130), N for EXIT, N.
    int run_program(std::string_view source, std::string_view name);

    // One entry of the interactive prompt, in the session's variables, and
    // what running it came to.
    enum class Outcome { Done, NeedMore, Exit, Interrupted };
    // NeedMore when source ends inside an open block, bracket or after a
    // trailing comma, unless it is final (no more lines will come); errors
    // are reported and give Done, an interrupt Interrupted. For Exit,
    // *status receives EXIT's status.
    Outcome run_entry(std::string_view source, bool final, int *status);

    // Whether the last run_program or run_entry was ended by an interrupt.
    bool interrupted() const;

private:
    Outcome run(std::string_view source, std::string_view name, bool final, int *status);

    struct State;
    std::unique_ptr<State> state_;
};

// Loads a module: dlopen, then its VYR_Load. On failure returns false with
// a message in *error.
bool load_module(const std::string &path, std::string *error);

// Where the module `file` is looked for, in order: each folder of the
// colon-separated search_path (VYR_MODULE_PATH), the folder of the vyr
// executable (a build folder), then the module folder of an installed tree,
// found from the executable's folder through relative_module_dir.
std::vector<std::string> module_candidates(const std::string &file, const char *search_path,
                                           const std::string &exe_folder,
                                           const std::string &relative_module_dir);

// The first candidate that exists; on failure "" with the folders tried in
// *error.
std::string find_module(const std::vector<std::string> &candidates, std::string *error);

// The interactive prompt: reads entries from standard input (with line
// editing and history on a terminal) until the end of input or EXIT;
// returns the exit status. On a terminal an interrupt abandons the entry
// and the prompt goes on; from a pipe it ends the session (see
// end_interrupted in interrupt.h).
int run_prompt(Interpreter &in);

// Writes an error as "% " lines on standard error.
void report_error(std::string_view text);

} // namespace vyr::interp
