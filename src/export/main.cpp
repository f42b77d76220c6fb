// navlog-export: writes the journeys of car-navigation track files as one
// document on WGS 84: GPX, KML, GeoJSON, CSV, a summary of each journey, or
// a map page (formats/formats.hpp).
//
// With -o, the file is replaced only when every named file was exported,
// and never when it is one of the inputs or a grid; "-" names standard
// input among the files and standard output after -o. -T takes more names
// from a list, one a line or each ended by a NUL byte.
//
// On Windows, names come from the UTF-16 command line and reach the
// documents as UTF-8, "*" and "?" in file arguments are expanded as a Unix
// shell would, and standard output carries the document's bytes
// unchanged, as on other systems; messages end in CR LF there. A console
// shows both through WriteConsoleW, whatever its code page.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <utility>
#include <vector>

#ifdef _WIN32
#include "console_windows.hpp"
#endif
#include "command_line.hpp"
#include "files/output.hpp"
#include "files/system.hpp"
#include "geodesy/grid_files.hpp"
#include "messages.hpp"
#include "text/text.hpp"
#include "track.hpp"

namespace {

using namespace navlog::exporter;

// A list of names is read whole before the run; one this large is no list
// of track files, and an endless one (a device) ends here.
constexpr std::size_t MOST_LIST_BYTES = std::size_t{64} << 20;

// The names in a list of files: NUL-ended where it holds a NUL byte, as
// find -print0 and xargs -0 have them, else one a line (a CR before the
// line end dropped, as a list made on Windows has it); empty names are
// skipped. A name is a file's, "-" too, which is read as ./- so that it
// is not taken for standard input. False, with the problem, where the
// list cannot be read.
bool read_file_list(std::FILE *in, std::vector<std::string> &names, std::string &problem) {
    std::string text;
    char block[1 << 16];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, in)) > 0;) {
        if (text.size() + n > MOST_LIST_BYTES) {
            problem = "is over " + std::to_string(MOST_LIST_BYTES >> 20) +
                      " MiB, larger than any list of track files";
            return false;
        }
        text.append(block, n);
    }
    if (std::ferror(in)) {
        problem = std::strerror(errno != 0 ? errno : EIO);
        return false;
    }
    const bool nul_ended = text.find('\0') != std::string::npos;
    const char end = nul_ended ? '\0' : '\n';
    for (std::size_t at = 0; at < text.size();) {
        std::size_t stop = std::min(text.find(end, at), text.size());
        std::string name = text.substr(at, stop - at);
        if (!nul_ended && !name.empty() && name.back() == '\r')
            name.pop_back();
        if (name == "-")
            name = "./-";
        if (!name.empty())
            names.push_back(std::move(name));
        at = stop + 1;
    }
    return true;
}

// The files to export: each file argument, its pattern expanded where no
// shell did it, then the list's names. False, after a message, where the
// list cannot be read; status is 1 where a name gave no file.
bool gather_inputs(const CommandLine &line, std::vector<std::string> &inputs, int &status) {
    for (const std::string &argument : line.files) {
        std::vector<std::string> files = files_named(argument);
        if (files.empty()) {
            warn(stderr, "%s: %s", shown(argument).c_str(), std::strerror(ENOENT));
            status = 1;
        }
        inputs.insert(inputs.end(), files.begin(), files.end());
    }
    if (!line.list)
        return true;
    const bool from_stdin = *line.list == "-";
    std::FILE *in = from_stdin ? stdin : open_file(*line.list, "rb");
    std::string problem = in == nullptr ? std::strerror(errno) : "";
    const std::size_t before = inputs.size();
    if (in != nullptr && !read_file_list(in, inputs, problem))
        inputs.resize(before);
    if (in != nullptr && !from_stdin)
        std::fclose(in);
    const std::string name = from_stdin ? "standard input" : shown(*line.list);
    if (!problem.empty()) {
        warn(stderr, "%s: %s; nothing written", name.c_str(), problem.c_str());
        return false;
    }
    if (inputs.size() == before) {
        warn(stderr, "%s: names no file", name.c_str());
        status = 1;
    }
    return true;
}

// The file among the files that is the given file, if any.
const char *file_that_is(const FileIdentity &out, const std::vector<std::string> &files) {
    for (const std::string &f : files) {
        FileIdentity in;
        if (identity_of(f, in) && in == out)
            return f.c_str();
    }
    return nullptr;
}

// The file that the document replaces or goes to is no input and no grid:
// checked on that very file, once it is open, and on standard output too.
// An input that may not be written is named as the input it is. False,
// after a message, where it is one.
bool target_is_no_input(const CommandLine &line, const OutputFile &file,
                        const std::vector<std::string> &inputs, const RunGrids &grids) {
    FileIdentity target;
    if (line.output ? !file.replaces(target) : !identity_of_standard_output(target))
        return true;
    const char *input = file_that_is(target, inputs);
    const char *grid = input == nullptr ? file_that_is(target, grids.paths) : nullptr;
    if (input == nullptr && grid == nullptr)
        return true;
    warn(stderr, "%s: is the %s %s as well; nothing written",
         line.output ? shown(*line.output).c_str() : "standard output",
         input != nullptr ? "input" : "grid", shown(input != nullptr ? input : grid).c_str());
    return false;
}

// Exports one named file; false when it was skipped. Standard input is
// read to its end the first time "-" is named, so a second "-" is refused
// rather than taken for an empty file.
bool export_named(const char *name, const ExportOptions &options, DocumentWriter &writer,
                  bool &stdin_read) {
    bool from_stdin = std::strcmp(name, "-") == 0;
    if (from_stdin && stdin_read) {
        warn(stderr, "-: standard input named again; it is read only once");
        return false;
    }
    stdin_read = stdin_read || from_stdin;
    std::FILE *in = from_stdin ? stdin : open_file(name, "rb");
    if (in == nullptr) {
        warn(stderr, "%s: %s", shown(name).c_str(), std::strerror(errno));
        return false;
    }
    // The reader takes the points in blocks of its own. Through the
    // stream's buffer, which the header leaves part full, each block would
    // take two reads.
    if (!from_stdin)
        std::setvbuf(in, nullptr, _IONBF, 0);
    bool ok = export_track(in, name, options, writer, stderr);
    if (!from_stdin)
        std::fclose(in);
    return ok;
}

// Writes the document of every input to out; returns the status so far,
// 1 where a file was skipped or the document lost what it held back.
int write_document(std::FILE *out, const CommandLine &line, const ExportOptions &options,
                   WriterOptions writer_options, const std::vector<std::string> &inputs, int status,
                   int &lost) {
    writer_options.creator = std::string(PROGRAM) + " " + NAVLOG_VERSION;
    if (inputs.size() == 1)
        writer_options.title =
            clean_utf8(file_stem(inputs[0] == "-" ? "stdin" : inputs[0])) + " - navlog-export";
    auto writer = line.format->make(out, writer_options);
    // Standard input that held the list holds no track.
    bool stdin_read = line.list && *line.list == "-";
    for (const std::string &file : inputs)
        if (!export_named(file.c_str(), options, *writer, stdin_read))
            status = 1;
    writer->end();
    lost = writer->lost();
    if (std::string warning = writer->warning(); !warning.empty())
        warn(stderr, "%s", warning.c_str());
    if (lost != 0) {
        warn(stderr, "a temporary file that held part of the document failed: %s",
             std::strerror(lost));
        status = 1;
    }
    return status;
}

int run(int argc, char *system_argv[]) {
#ifdef _WIN32
    // A console shows the text whatever its code page.
    navlog::console_windows::route(1, navlog::ConsoleBytes::Utf8);
    navlog::console_windows::route(2, navlog::ConsoleBytes::Utf8);
#endif
    std::vector<std::string> arguments = utf8_arguments(argc, system_argv);
    std::vector<char *> argv;
    for (std::string &a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const CommandLine line = read_command_line(argc, argv.data());

    // The grids, read once for the run.
    ExportOptions options = line.options;
    WriterOptions writer_options = line.writer;
    RunGrids grids;
    if (options.tokyo_datum) {
        read_grids(line.grids, grids);
        options.grid = grids.has_tky2jgd ? &grids.tky2jgd : nullptr;
        options.patch = grids.has_patch ? &grids.patch : nullptr;
        options.grid_name = grids.tky2jgd_name;
        writer_options.transformation = grids.transformation;
        writer_options.transformation_ja = grids.transformation_ja;
    } else {
        writer_options.transformation = "none: positions as recorded, on WGS 84";
        writer_options.transformation_ja =
            "変換なし (記録された位置を世界測地系 WGS 84 として使用)";
    }
    options.distance = line.format->distance;

    std::vector<std::string> inputs;
    int status = 0;
    if (!gather_inputs(line, inputs, status))
        return 1;

    OutputFile file;
    const bool opened = !line.output || file.open(*line.output);
    if (!target_is_no_input(line, file, inputs, grids)) {
        file.discard();
        return 1;
    }
    if (!opened) {
        warn(stderr, "%s: %s", shown(*line.output).c_str(), file.problem().c_str());
        return 1;
    }
    std::FILE *out = line.output ? file.stream() : stdout;
    // The document goes out in large pieces, not in the 4 KiB of a file's
    // default buffer.
    static char buffer[1 << 16];
    std::setvbuf(out, buffer, _IOFBF, sizeof buffer);

    int lost = 0;
    status = write_document(out, line, options, writer_options, inputs, status, lost);

    if (!line.output) {
        if (!standard_output_written())
            status = 1;
    } else if (status != 0) {
        file.discard();
        warn(stderr, "%s: nothing written, since %s", shown(*line.output).c_str(),
             lost != 0 ? "the document is incomplete" : "not every file could be exported");
    } else if (!file.commit()) {
        warn(stderr, "%s: %s", shown(*line.output).c_str(), file.problem().c_str());
        status = 1;
    }
    return status;
}

}  // namespace

// Memory that runs out ends the run with a word, as any failure does: the
// output file is left as it was, as the unwinding discards it.
int main(int argc, char *argv[]) {
    ready_standard_streams();
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc &) {
        std::fflush(stdout);
        warn(stderr, "out of memory; the document is incomplete, and a file given to -o is left "
                     "as it was");
        return 1;
    } catch (const std::exception &e) {
        // Nothing else is thrown, but a library may: the run still ends
        // with a word.
        std::fflush(stdout);
        warn(stderr, "%s; the document is incomplete, and a file given to -o is left as it was",
             e.what());
        return 1;
    }
}
