#pragma once
/// Outside services the game talks to (advertising, review, cloud database, cross-promotion,
/// push messages, haptics) are each a small interface in this folder plus one working stand-in.
