// Placeholder translation unit of an empty toolset.
