#include "PlayOptions.h"

namespace {

using Handler = bool (*)(PlayOptions& options, const std::vector<std::string>& words, size_t& index);

struct Option {
    const char* name;
    Handler handle; // consumes the option's own arguments from words[index + 1 ...]
};

const Option options[] = {
    {"--help", [](PlayOptions& o, const std::vector<std::string>&, size_t&) { return o.help = true; }},
    {"-h", [](PlayOptions& o, const std::vector<std::string>&, size_t&) { return o.help = true; }},
    {"--plugin", [](PlayOptions& o, const std::vector<std::string>& words, size_t& index) {
         if (index + 1 >= words.size())
             return false;
         o.bundlePath = words[++index];
         return true;
     }},
};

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
        if (word.size() > 1 && word[0] == '-') {
            const Option* option = findOption(word);
            if (!option || !option->handle(result, words, i)) {
                error = option ? word + " needs an argument" : "unknown option " + word;
                return std::nullopt;
            }
            continue;
        }
        positional.push_back(word);
    }
    if (positional.size() > 1 || (positional.size() == 1 && !result.bundlePath.empty())) {
        error = "too many arguments";
        return std::nullopt;
    }
    if (positional.size() == 1)
        result.bundlePath = positional[0];
    return result;
}

const char* PlayOptions::usage()
{
    return "usage: vantorel-play [--plugin BUNDLE | BUNDLE]\n"
           "Loads the plug-in bundle (default: the project's probe plug-in) and reports what the\n"
           "package check and the load found.\n";
}
