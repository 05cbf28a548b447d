# target_sources(iw_game PRIVATE ...) for the player's behaviour and the vehicle camera
