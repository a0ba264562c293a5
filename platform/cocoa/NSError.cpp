/*
 * Builds errors and describes them; without a text of its own, domain "X" with code 5 reads "...
 * (X error 5.)".
 */
#include <Vantorel/Cocoa/NSError.h>

std::shared_ptr<NSError> NSError::errorWithDomainCode(std::string domain, long code, std::string description)
{
    return std::shared_ptr<NSError>(new NSError(std::move(domain), code, std::move(description)));
}

std::string NSError::localizedDescription() const
{
    if (!description_.empty())
        return description_;
    return "The operation couldn't be completed. (" + domain_ + " error " + std::to_string(code_) + ".)";
}
