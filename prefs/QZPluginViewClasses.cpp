#include <Vantorel/QZPluginViewClasses.h>

#include <array>
#include <utility>

namespace {

constexpr size_t viewClassCount = 3;

std::array<QZPluginViewClasses::PackageSource, viewClassCount>& sources()
{
    static auto* table = new std::array<QZPluginViewClasses::PackageSource, viewClassCount>;
    return *table;
}

size_t indexOf(QZPluginViewClass viewClass)
{
    return static_cast<size_t>(viewClass) % viewClassCount;
}

} // namespace

QZPluginViewClasses::PackageSource QZPluginViewClasses::setNetscapePluginObject(QZPluginViewClass viewClass,
                                                                                PackageSource source)
{
    return std::exchange(sources()[indexOf(viewClass)], std::move(source));
}

std::shared_ptr<QZNetscapePlugin> QZPluginViewClasses::netscapePluginObject(QZPluginViewClass viewClass)
{
    // A copy: the source may replace its own entry while it runs.
    PackageSource source = sources()[indexOf(viewClass)];
    return source ? source() : nullptr;
}
