#pragma once
#include <string>
#include <string_view>

// The text as a JSON string literal, quotes included: always valid UTF-8 JSON, whatever the
// bytes, and ParseJson (JsonReader.h) gives the same bytes back. A byte that is not part of
// well-formed UTF-8 is written as the lone low surrogate U+DC00 + byte.
std::string JsonQuote(std::string_view value);
