# target_sources(iw_game PRIVATE ...) for the input pass and the on-screen controls
