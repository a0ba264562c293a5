#include "players/WrapperAnswer.h"

namespace {

bool readsAsNumber(const HostValue& answer)
{
    return answer.isNumber() || answer.isString();
}

} // namespace

std::optional<bool> WrapperAnswer::boolOf(const HostValue& answer)
{
    return readsAsNumber(answer) ? std::optional<bool>(answer.boolValue()) : std::nullopt;
}

std::optional<int32_t> WrapperAnswer::intOf(const HostValue& answer)
{
    return readsAsNumber(answer) ? std::optional<int32_t>(answer.intValue()) : std::nullopt;
}
