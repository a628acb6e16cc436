/*
 * The default question choice passes the request straight to the engine's chooser, with an empty
 * final argument.
 */
#include "sumwick/form/gamehooks.h"

namespace sumwick::form {

engine::Choice GameHooks::choose(engine::Kind kind, int range, int second,
                                 engine::RandomSource &rng)
{
    return engine::choose(kind, range, second, rng, {});
}

} // namespace sumwick::form
