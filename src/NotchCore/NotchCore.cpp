// Placeholder translation unit until the first type lands.
