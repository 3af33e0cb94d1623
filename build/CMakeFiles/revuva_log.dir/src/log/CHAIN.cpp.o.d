CMakeFiles/revuva_log.dir/src/log/CHAIN.cpp.o: \
 /work/main/src/log/CHAIN.cpp /usr/include/stdc-predef.h \
 /work/main/src/log/CHAIN.h
