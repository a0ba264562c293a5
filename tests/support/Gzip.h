// gzip compression for servers in tests that send Content-Encoding: gzip.
#pragma once

#include <string>
#include <string_view>

std::string gzipCompressed(std::string_view bytes);
