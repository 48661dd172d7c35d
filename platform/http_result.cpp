/*
 * Maps each outcome to a fixed lower-case text with static lifetime, so callers need not free it.
 */
#include "platform/http_client.h"

const char* outcomeName(HttpResult::Outcome outcome) {
    switch (outcome) {
        case HttpResult::Outcome::Ok:
            return "ok";
        case HttpResult::Outcome::NotFound:
            return "not found";
        case HttpResult::Outcome::HttpError:
            return "http error";
        case HttpResult::Outcome::TooLarge:
            return "too large";
        case HttpResult::Outcome::TimedOut:
            return "timed out";
        case HttpResult::Outcome::Failed:
            return "failed";
    }
    // A value outside the enumerators also reads as "failed".
    return "failed";
}
