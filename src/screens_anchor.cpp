// Keeps the screens library non-empty while areas are still being built.
