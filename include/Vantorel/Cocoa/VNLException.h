// The framework's named exception: a name and a reason, as the design raises them toward the
// host (for instance when a scripting view cannot build its engine).
#pragma once

#include <exception>
#include <string>

class VNLException : public std::exception {
public:
    explicit VNLException(std::string reason, std::string name = "VNLException")
        : name_(std::move(name)), reason_(std::move(reason)) { }

    const std::string& name() const { return name_; }
    const std::string& reason() const { return reason_; }
    const char* what() const noexcept override { return reason_.c_str(); }

private:
    std::string name_;
    std::string reason_;
};
