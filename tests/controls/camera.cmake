# iw_add_test(iw_camera_tests SOURCES ... LIBS iw_game iw_sqlite iw_bullet iw_engine)
