// The shared library holds no code of its own: the exports come from the
// controller's library, linked in whole.
