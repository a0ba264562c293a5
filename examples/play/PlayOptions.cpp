/*
 * Turns the words of the command line into a PlayOptions, or into an error text when they do not
 * fit. parse walks the words once, looks up those with a leading dash in a table and lets the
 * entry's handler write to the result and move the shared index past its arguments. The remaining
 * words are only collected during the walk, because whether one means a movie or a bundle depends
 * on options that may come after it.
 */
#include "PlayOptions.h"

#include <cstdlib>

namespace {

using Handler = bool (*)(PlayOptions& options, const std::vector<std::string>& words, size_t& index);

// A handler gets the index of its option's name and must leave it on the last word it consumed,
// since parse's loop then adds one. Returning false makes the whole parse fail.
struct Option {
    const char* name;
    Handler handle; // consumes the option's own arguments from words[index + 1 ...]
};

// An empty word is refused as well, because an empty path in PlayOptions means that no picture was
// asked for.
bool takePath(std::string& path, const std::vector<std::string>& words, size_t& index)
{
    if (index + 1 >= words.size() || words[index + 1].empty())
        return false;
    path = words[++index];
    return true;
}

// KEY=VALUE, the key not empty.
bool addAttribute(PlayOptions& o, const std::vector<std::string>& words, size_t& index)
{
    if (index + 1 >= words.size())
        return false;
    const std::string& pair = words[++index];
    // Only the first equals sign splits: "a=b=c" gives key "a" and value "b=c", and "a=" gives an
    // empty value, while "=b" is refused.
    const size_t equals = pair.find('=');
    if (equals == std::string::npos || equals == 0)
        return false;
    o.attributes.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
    return true;
}

// The lambdas must stay without captures to convert to the plain function pointer in Option. A
// switch such as --show returns its own assignment, which stores true and reports success in one
// step.
const Option options[] = {
    {"--help", [](PlayOptions& o, const std::vector<std::string>&, size_t&) { return o.help = true; }},
    {"-h", [](PlayOptions& o, const std::vector<std::string>&, size_t&) { return o.help = true; }},
    {"--plugin", [](PlayOptions& o, const std::vector<std::string>& words, size_t& index) {
         if (index + 1 >= words.size())
             return false;
         // The next word is taken as it stands, even with a leading dash. Given twice, the option
         // keeps the later value.
         o.bundlePath = words[++index];
         return true;
     }},
    {"--type", [](PlayOptions& o, const std::vector<std::string>& words, size_t& index) {
         if (index + 1 >= words.size())
             return false;
         o.MIMEType = words[++index];
         return true;
     }},
    {"--flv", [](PlayOptions& o, const std::vector<std::string>& words, size_t& index) {
         if (index + 1 >= words.size())
             return false;
         o.flvPath = words[++index];
         return true;
     }},
    {"--attr", addAttribute},
    {"--attribute", addAttribute},
    {"--window-png", [](PlayOptions& o, const std::vector<std::string>& words, size_t& index) {
         return takePath(o.windowPNGPath, words, index);
     }},
    {"--snapshot", [](PlayOptions& o, const std::vector<std::string>& words, size_t& index) {
         return takePath(o.snapshotPath, words, index);
     }},
    {"--show", [](PlayOptions& o, const std::vector<std::string>&, size_t&) { return o.show = true; }},
    {"--drag", [](PlayOptions& o, const std::vector<std::string>&, size_t&) { return o.drag = true; }},
    {"--preview", [](PlayOptions& o, const std::vector<std::string>&, size_t&) { return o.preview = true; }},
    {"--eval", [](PlayOptions& o, const std::vector<std::string>& words, size_t& index) {
         if (index + 1 >= words.size())
             return false;
         o.script = words[++index];
         return true;
     }},
    {"--call", [](PlayOptions& o, const std::vector<std::string>& words, size_t& index) {
         if (index + 1 >= words.size())
             return false;
         o.callName = words[++index];
         // The index now stands on the method name, so the arguments start one further on: "--call
         // f 1 --show" stores "1" and "--show" as arguments. Setting the index to the word count
         // then ends parse's loop.
         o.callArguments.assign(words.begin() + static_cast<std::ptrdiff_t>(index) + 1, words.end());
         index = words.size();
         return true;
     }},
    {"--time", [](PlayOptions& o, const std::vector<std::string>& words, size_t& index) {
         if (index + 1 >= words.size())
             return false;
         char* end = nullptr;
         const std::string& text = words[++index];
         o.seconds = std::strtod(text.c_str(), &end);
         // The whole word must be a number from 0 to 3600: "2.5" passes and "2s" fails, as strtod
         // stops at the "s". An empty word would also leave `end` at the terminator, hence its own
         // test, and NaN fails both comparisons.
         return end && *end == '\0' && !text.empty() && o.seconds >= 0 && o.seconds <= 3600;
     }},
};

// The pointer leads into the static table, so it stays valid; null means that no name matches the
// whole word.
const Option* findOption(const std::string& word)
{
    for (const Option& option : options) {
        if (word == option.name)
            return &option;
    }
    return nullptr;
}

} // namespace

std::optional<PlayOptions> PlayOptions::parse(const std::vector<std::string>& words, std::string& error)
{
    PlayOptions result;
    std::vector<std::string> positional;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // A lone "-" is too short to count as an option and is kept as a positional word.
        if (word.size() > 1 && word[0] == '-') {
            const Option* option = findOption(word);
            if (!option || !option->handle(result, words, i)) {
                // `word` still refers to the option's name here, even if the handler has moved the
                // index. The same text serves a missing argument and a refused one, such as
                // "--time 2s".
                error = option ? word + " needs an argument (KEY=VALUE for --attr)" : "unknown option " + word;
                return std::nullopt;
            }
            continue;
        }
        positional.push_back(word);
    }
    // At most one positional word is allowed, and none beside --flv, which already names what to
    // play.
    if (positional.size() > 1 || (!result.flvPath.empty() && !positional.empty())) {
        error = "too many arguments";
        return std::nullopt;
    }
    // With --plugin the word is the movie; alone, it is the bundle (the first form of the tool),
    // unless it names a Flash movie.
    const auto isFlashMovie = [](const std::string& word) {
        // The comparison is case-sensitive and wants something before the ending: "a.swf" is a
        // movie, while ".swf" and "a.SWF" are not.
        return word.size() > 4 && word.compare(word.size() - 4, 4, ".swf") == 0;
    };
    if (positional.size() == 1 && (!result.bundlePath.empty() || isFlashMovie(positional[0])))
        result.moviePath = positional[0];
    else if (positional.size() == 1)
        result.bundlePath = positional[0];
    return result;
}

const char* PlayOptions::usage()
{
    return "usage: vantorel-play [[--plugin BUNDLE] [--time SECONDS] [--type MIME] [--attr KEY=VALUE]...\n"
           "                     [--window-png FILE] [--snapshot FILE] [--show] [--drag] [--preview]\n"
           "                     [--eval SCRIPT]\n"
           "                     (MOVIE | --flv VIDEO)\n"
           "                     [--call NAME ARGS...] | BUNDLE]\n"
           "Loads the plug-in bundle (default: the project's probe plug-in, or its fake Flash plug-in\n"
           "for a .swf movie) and reports what the package check and the load found. With a movie\n"
           "file, shows it in a scripting plug-in view in a titled window (a Flash view for Flash\n"
           "movies, which prints the movie's header, its FSCommands and its calls of functions the\n"
           "page lacks), runs the run loop for the given time (default 1 s), draws the window once and\n"
           "prints what the plug-in reported. --attr (or --attribute) gives the plug-in an attribute of\n"
           "the host's; --window-png then writes the window's pixels, title bar included, as a PNG,\n"
           "and --snapshot the plug-in view's snapshot (the plug-in printing itself, else the window's\n"
           "pixels). --show puts the window on the X display (DISPLAY) while the movie plays, with\n"
           "mouse, keys and focus going to the plug-in; in a Flash view the host keeps its zoom keys:\n"
           "+ or = zoom in, - zoom out, 0 the whole frame, 1 one to one, arrows pan a tenth.\n"
           "--drag lets the mouse pan a Flash movie; --preview shows the zoom preview of a Flash view\n"
           "beside it (the window grows to hold it).\n"
           "--eval evaluates SCRIPT in the view's window and prints its value;\n"
           "--call calls the plug-in's scriptable method NAME (a dotted name walks its objects)\n"
           "with ARGS (numbers, true, false, null, anything else a string) and prints the result.\n"
           "--flv plays the FLV video through the framework's player movie in a Flash view (the\n"
           "fake Flash plug-in by default), steered by keys on standard input, one a line: p play,\n"
           "s stop, r rewind, b back, f forward, g SECONDS seek, l loop on/off, t times, q quit.\n"
           "At the end of input the video plays on for the run time, then the times are printed.\n";
}
