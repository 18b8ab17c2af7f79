/*
 * Turns a cell's Key number into its registry key text.
 */
#include "model/Letter.h"

#include "model/LetterCollecter.h"

namespace zarnek {

std::string Letter::UniqueString() const { return LetterCollecter::MakeKey(Key); }

}  // namespace zarnek
