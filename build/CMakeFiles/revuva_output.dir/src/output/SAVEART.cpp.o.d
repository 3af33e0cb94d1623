CMakeFiles/revuva_output.dir/src/output/SAVEART.cpp.o: \
 /work/main/src/output/SAVEART.cpp /usr/include/stdc-predef.h \
 /work/main/src/output/SAVEART.h
